/*
 * Decodes a PPM or JPEG file from disk into one block of 8-bit RGB rows, each reader sizing the
 * buffer from the file's own header before it fills it.
 */
#include "tests/support/rgb_picture.h"

#include <turbojpeg.h>

#include <fstream>
#include <iterator>
#include <string>

namespace TestSupport {

RgbPicture ReadPpm(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int most = 0;
    RgbPicture picture;
    in >> magic >> picture.width >> picture.height >> most;
    // Takes the single whitespace byte that ends the header. Reading on with >> would skip further
    // bytes that look like blanks, and those are already pixels.
    in.get();
    if (!in || magic != "P6" || most != 255 || picture.width <= 0 || picture.height <= 0) return {};
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
    // A file shorter than its header promises sets the fail bit in read, so a cut-off picture
    // comes back empty, not half filled.
    return in ? picture : RgbPicture{};
}

RgbPicture ReadJpeg(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RgbPicture picture;
    tjhandle decoder = tjInitDecompress();
    int subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decoder, bytes.data(), bytes.size(), &picture.width, &picture.height, &subsampling,
                            &colorspace) == 0) {
        picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
        // A pitch of 0 packs the rows at width * 3 bytes without padding, the layout that At()
        // computes its offsets for.
        if (tjDecompress2(decoder, bytes.data(), bytes.size(), picture.rgb.data(), picture.width, 0, picture.height,
                          TJPF_RGB, 0) != 0)
            picture = {};
    }
    tjDestroy(decoder);
    return picture;
}

}  // namespace TestSupport
