// Scratch files: room on disk for data that must be read more than once (standard input, a compiled
// file's index), so that it costs disk rather than memory.
#pragma once

namespace quorvel {

// An unnamed read-write file in $TMPDIR (or /tmp); it disappears when the descriptor is closed. Throws
// OutputFileError naming the folder.
int OpenScratchFile();

}  // namespace quorvel
