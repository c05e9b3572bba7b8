// A second start as the program makes it: takes the named mutex or ends at once. Exit status 0
// when it held the name, 1 when another process did.
#include "platform/system/win/NamedMutex.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  tapestra::NamedMutex instance(argv[1]);
  return instance.acquire() ? 0 : 1;
}
