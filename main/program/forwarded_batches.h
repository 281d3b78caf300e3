// Second starts waiting for the batch of the command text they handed to
// the running VELMORA: one record per desktop, reached as its service.
#pragma once

#include <velmora/exit_status.h>

#include <desktop/task.h>
#include <win/types.h>

#include <cstdint>
#include <map>
#include <optional>

namespace velmora {

class ForwardedBatches {
public:
    // A second start is about to post `block`; the ticket it waits under.
    std::uint32_t expect(HGLOBAL block, desktop::Task& waiter);
    // The running instance took `block`: the ticket its batch reports
    // under, 0 when nobody waits for it.
    std::uint32_t take(HGLOBAL block);
    // The batch of a ticket has ended (or never runs): wakes its waiter.
    void ended(std::uint32_t ticket, ExitStatus status);
    std::optional<ExitStatus> result(std::uint32_t ticket) const;
    // The waiter gives up its ticket (it has its status or stops waiting).
    void forget(std::uint32_t ticket);

    // The record of this desktop.
    static ForwardedBatches& of_desktop();

private:
    struct Ticket {
        desktop::Task* waiter { nullptr };
        std::optional<ExitStatus> status;
    };
    std::map<HGLOBAL, std::uint32_t> m_posted;
    std::map<std::uint32_t, Ticket> m_tickets;
    std::uint32_t m_next { 1 };
};

} // namespace velmora
