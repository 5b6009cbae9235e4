// Writes the sample database and images into the directory named on the command line.
#include <iostream>
#include <string>

#include "sampledata/SampleData.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fwpak-sample-data <directory>\n";
        return 2;
    }
    std::string error;
    if (!fwpak::sampledata::WriteSampleData(argv[1], error)) {
        std::cerr << "fwpak-sample-data: " << error << "\n";
        return 1;
    }
    return 0;
}
