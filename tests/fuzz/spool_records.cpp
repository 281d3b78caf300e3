// Spool job records and header text from any bytes: the queue record, the
// recipient records of a .RCP, the lists joined from them, and the header
// file built from them. What is read re-encodes to what was read; header
// files keep every value on its line and wrap where they should.
#include "fuzz_support.h"

#include "spool/header_text.h"
#include "spool/records.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::text_of(data, size);

    if (const auto record = spool::decode_queue_record(bytes)) {
        fuzz::require(record->date_queued.size() <= 8 && record->time_queued.size() <= 8);
        const auto again = spool::encode_queue_record(*record);
        const auto back = spool::decode_queue_record(std::string_view(reinterpret_cast<const char*>(again.data()), again.size()));
        fuzz::require(back && back->action == record->action && back->attempts == record->attempts &&
            back->date_queued == record->date_queued && back->time_queued == record->time_queued);
    }

    const auto records = spool::decode_recipient_file(bytes);
    fuzz::require(records.size() == size / spool::kRecipientRecordSize);
    for (const auto& r : records) {
        fuzz::require(r.text.size() <= spool::kRecipientTextMax && r.text.find('\0') == std::string::npos);
        const auto again = spool::encode_recipient_record(r);
        const auto back = spool::decode_recipient_record(std::string_view(reinterpret_cast<const char*>(again.data()), again.size()));
        fuzz::require(back.kind == r.kind && back.status == r.status && back.text == spool::single_line(r.text));
    }
    const std::size_t limit = size > 0 ? data[0] * 64u : 0u;
    const std::string list = spool::join_recipients(records, 0xFFFF, limit);
    fuzz::require(list.size() <= limit);

    // The same bytes as the values of a header.
    spool::HeaderInput in;
    in.kind = size % 2 ? spool::HeaderKind::Mail : spool::HeaderKind::News;
    in.stamp = "vm1";
    const std::size_t third = size / 3;
    in.subject = std::string(bytes.substr(0, third));
    in.your_name = std::string(bytes.substr(third, third));
    in.to = in.newsgroups = std::string(bytes.substr(2 * third));
    in.cc = list;
    if (const auto text = spool::build_header(in)) {
        std::size_t start = 0;
        while (start < text->size()) {
            const std::size_t end = text->find("\r\n", start);
            fuzz::require(end != std::string::npos);
            const std::string_view line = std::string_view(*text).substr(start, end - start);
            fuzz::require(line.find('\r') == std::string_view::npos && line.find('\n') == std::string_view::npos);
            // Continuation lines carry one list item, or items within the wrap column.
            if (line.substr(0, 4) == "    " && line.size() > spool::kWrapColumn)
                fuzz::require(line.substr(4, line.size() - 5).find(',') == std::string_view::npos);
            start = end + 2;
        }
    }
    return 0;
}
