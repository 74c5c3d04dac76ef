// Replaces one file over and over with util::write_file_atomic, alternating two contents of the
// same length, until it is killed. The test kills it at a random moment and checks that the file
// holds one whole content.
#include <string>

#include "launcher/app/files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    std::string path = argv[1];
    std::size_t size = std::stoul(argv[2]);
    const std::string contents[2] = {std::string(size, 'a'), std::string(size, 'b')};
    for (unsigned long round = 0;; ++round) {
        if (!util::write_file_atomic(path, contents[round % 2])) {
            return 1;
        }
    }
}
