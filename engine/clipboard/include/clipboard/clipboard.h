// The engine's clipboard unit: a decode job reads the clipboard's text in
// 16 KB blocks; an encode job collects its output in one shareable block
// that becomes the clipboard's CF_TEXT when the job ends. One job at a
// time uses it. Every failure shows its message (ERROR VME2300-2308),
// records it as the job's first error and returns false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vme::clipboard {

inline constexpr std::size_t kBlockSize = 16384;

// The text of a clipboard block: its bytes up to the first NUL, or all of
// them when it holds none.
std::size_t TextLength(const unsigned char* data, std::size_t size);

// The next copy out of `text` followed by one NUL, from `position` on:
// at most kBlockSize bytes into dest; 0 at the end.
std::size_t CopyBlock(std::string_view text, std::size_t position, unsigned char* dest);

// ---- Input ----
// Opens the clipboard (owner: the engine's owner window) and takes its text.
bool OpenClipboardInput();
// The next block: count = its length, 0 at the end; the clipboard's own
// block is only read. False when the block cannot be locked.
bool ReadClipboardBlock(unsigned char* dest, std::uint16_t& count);
// Closes the clipboard when this unit opened it; the bytes handed out.
std::uint32_t CloseClipboardInput();
// The whole text as one string (the blocks joined, without the final NUL).
std::optional<std::string> ReadClipboardText();
// The same without a message or a recorded error: for a look at the text
// before the job reads it (format detection); nothing when there is none.
std::optional<std::string> PeekClipboardText();

// ---- Output ----
bool CreateClipboardOutput(std::uint32_t size);
// Appends count bytes; the block grows when they would not fit.
bool AppendClipboardOutput(const void* source, std::uint16_t count);
bool AppendClipboardOutput(std::span<const char> bytes);
// Ends the text with a NUL, cuts the block to fit and hands it to the clipboard.
bool FinishClipboardOutput();
// Frees an unfinished output block and closes the clipboard.
void DiscardClipboardOutput();
void ResetClipboardState();

// Replaces the clipboard's content with `text` as CF_TEXT (the decoder's
// copy of a line it could not read); false when the clipboard is held.
bool PutClipboardText(std::string_view text);

// Plugs the unit into the engine's encode and decode jobs.
void BindClipboard();

} // namespace vme::clipboard
