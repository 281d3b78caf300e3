// TANDREL's message pump: every waiting message handled, a WM_QUIT ends
// the program, and an answer to its sort question is noted.
#pragma once

namespace sorter {

class SorterPump {
public:
    void pump();
    bool answer_arrived() const { return m_answer_arrived; }
    void clear_answer() { m_answer_arrived = false; }

private:
    bool m_answer_arrived { false };
};

} // namespace sorter
