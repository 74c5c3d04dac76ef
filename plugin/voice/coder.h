#pragma once
// Inside voice: the Opus coders. One encoder for the microphone (48 kHz mono, VoIP, 24 kbit/s,
// in-band forward error correction sized for 10 % loss, voice signal, complexity 8) and one
// decoder per speaker (48 kHz mono).
#include <opus/opus.h>

#include <memory>

namespace Voice {

inline constexpr int kSampleRate = 48000;
inline constexpr int kFrameSamples = 960;     // 20 ms
inline constexpr int kMaxPacketBytes = 400;
inline constexpr int kMaxDecodedSamples = 3840;  // 80 ms, the longest packet Opus codes

struct EncoderFree {
    void operator()(OpusEncoder* encoder) const { opus_encoder_destroy(encoder); }
};
struct DecoderFree {
    void operator()(OpusDecoder* decoder) const { opus_decoder_destroy(decoder); }
};
using Encoder = std::unique_ptr<OpusEncoder, EncoderFree>;
using Decoder = std::unique_ptr<OpusDecoder, DecoderFree>;

// Null when Opus refuses.
Encoder MakeEncoder();
Decoder MakeDecoder();

}  // namespace Voice
