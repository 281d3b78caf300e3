// The run every decode pass shares: open the input, find a file's start,
// decode its data, finish and report the file, look for the next file in
// the same input, and the summary. A pass supplies the three steps.
#pragma once

#include <decode/decode_session.h>
#include <decode/line_cursor.h>

namespace vme::decode {

class DecodePass {
public:
    enum class Start {
        Found,     // a file's start: its output is open
        Skipped,   // a start whose file was declined or could not be opened
        NotFound,  // no (further) start in this input
        Quit,      // the job was quit while searching
    };
    enum class DataEnd {
        Complete,  // the data ended where the format ends it
        Broken,    // the data ended early or damaged
        Stopped,   // the user stopped this file: the pass ends
        Quit,      // the job was quit: it ends at once
    };

    virtual ~DecodePass() = default;

    // Finds the next start from the cursor; `repeated` after the first file.
    virtual Start find_start(bool repeated) = 0;
    // Decodes the data of the file just found.
    virtual DataEnd decode_data() = 0;
    // Checks and closes the file the data went into; true when it decoded ok.
    virtual bool finish_file(DataEnd end) = 0;
    // A format whose data runs to the end of its input holds one file.
    virtual bool one_file_per_input() const { return false; }
};

// The head of a pass that reads its input a line at a time: its session,
// the session's input and one line cursor over it.
class LinePass : public DecodePass {
protected:
    using Line = LineCursor::Line;

    explicit LinePass(DecodeSession& session)
        : m_s(session)
        , m_in(session.input())
        , m_lines(session.input())
    {
    }

    DecodeSession& m_s;
    InputBlockStore& m_in;
    LineCursor m_lines;
};

// Runs `pass` over the session's input.
void run_decode_pass(DecodeSession& session, DecodePass& pass);

// The usual poll of a data loop: a stop ends this file, a quit the job.
// None while neither was asked for.
enum class Interrupt { None, Stopped, Quit };
Interrupt poll_interrupts(DecodeSession& session);

} // namespace vme::decode
