// A program whose bytes name its sources: its own path and the generated file's (__FILE__),
// and the debug information of both.
#include <cstdio>

const char* GeneratedFile();

int main() {
    std::printf("%s\n%s\n", __FILE__, GeneratedFile());
    return 0;
}
