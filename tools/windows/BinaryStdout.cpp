// Linked into the command-line tools on Windows: standard output and standard error carry the
// bytes the tool writes, "\n" not turned into "\r\n", so the output equals the Linux tools'.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

const bool kBinaryStandardStreams =
    _setmode(_fileno(stdout), _O_BINARY) != -1 && _setmode(_fileno(stderr), _O_BINARY) != -1;

}  // namespace
