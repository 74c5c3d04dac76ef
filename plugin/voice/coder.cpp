/*
 * Creates the Opus coders as owning pointers that destroy them on release; a failed creation comes
 * back as null.
 */
#include "plugin/voice/coder.h"

namespace Voice {

Encoder MakeEncoder() {
    int error = OPUS_OK;
    Encoder encoder(opus_encoder_create(kSampleRate, 1, OPUS_APPLICATION_VOIP, &error));
    if (error != OPUS_OK || !encoder) return nullptr;
    opus_encoder_ctl(encoder.get(), OPUS_SET_BITRATE(24000));
    opus_encoder_ctl(encoder.get(), OPUS_SET_INBAND_FEC(1));
    // The encoder sizes its error correction by this expected loss, so the value works together
    // with the FEC switch above.
    opus_encoder_ctl(encoder.get(), OPUS_SET_PACKET_LOSS_PERC(10));
    opus_encoder_ctl(encoder.get(), OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    opus_encoder_ctl(encoder.get(), OPUS_SET_COMPLEXITY(8));
    return encoder;
}

Decoder MakeDecoder() {
    int error = OPUS_OK;
    Decoder decoder(opus_decoder_create(kSampleRate, 1, &error));
    if (error != OPUS_OK) return nullptr;
    return decoder;
}

}  // namespace Voice
