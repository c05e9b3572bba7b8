#pragma once

namespace tapestra {

// For a command given on the command line: its answer and its errors go to the console it was
// typed in. A windowed program (tapestra.exe on Windows) has no console of its own, so it
// borrows its caller's; output already redirected to a file or pipe stays there. Nothing to do
// where every program shares its caller's terminal.
void UseCallersConsole();

}  // namespace tapestra
