/*
 * Matches a posted command block to the task waiting for its batch: expect hands out a ticket,
 * take exchanges the block for it, ended stores the status and wakes the waiter, which reads
 * result and gives the ticket up with forget.
 */
#include "forwarded_batches.h"

#include <desktop/desktop.h>

namespace velmora {

std::uint32_t ForwardedBatches::expect(HGLOBAL block, desktop::Task& waiter)
{
    const std::uint32_t ticket = m_next++;
    // Ticket 0 means nobody waits, so the counter skips it when it wraps after 4294967295.
    if (m_next == 0)
        m_next = 1;
    m_posted[block] = ticket;
    m_tickets[ticket] = { &waiter, std::nullopt };
    return ticket;
}

std::uint32_t ForwardedBatches::take(HGLOBAL block)
{
    const auto found = m_posted.find(block);
    if (found == m_posted.end())
        return 0;
    const std::uint32_t ticket = found->second;
    // The pairing is used up here, so a later block with the same handle value does not find this
    // ticket.
    m_posted.erase(found);
    return m_tickets.contains(ticket) ? ticket : 0;
}

void ForwardedBatches::ended(std::uint32_t ticket, ExitStatus status)
{
    const auto found = m_tickets.find(ticket);
    if (found == m_tickets.end())
        return;
    found->second.status = status;
    if (found->second.waiter)
        found->second.waiter->desktop().scheduler().wake(*found->second.waiter);
}

std::optional<ExitStatus> ForwardedBatches::result(std::uint32_t ticket) const
{
    const auto found = m_tickets.find(ticket);
    return found != m_tickets.end() ? found->second.status : std::nullopt;
}

void ForwardedBatches::forget(std::uint32_t ticket)
{
    m_tickets.erase(ticket);
    std::erase_if(m_posted, [ticket](const auto& posted) { return posted.second == ticket; });
}

ForwardedBatches& ForwardedBatches::of_desktop()
{
    return desktop::Desktop::current()->service<ForwardedBatches>();
}

} // namespace velmora
