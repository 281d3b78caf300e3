// What the queue editor shows of one queued job: its data file, the date it
// was queued, its attempts, which header views it offers and which way the
// paging buttons go, worked out from the job's control record.
#pragma once

#include "spool/records.h"

#include <string>
#include <string_view>

namespace vmesock {

enum class HeaderView { None, Mail, News };

struct QueueEntryView {
    std::string data_file;  // the job's .DAT path in lower case
    std::string date_sent;  // MM/DD/YYYY
    std::string queued;     // the attempts counter
    bool mail_enabled { false };
    bool news_enabled { false };
    HeaderView shown { HeaderView::None };
    std::string queue_number; // the entry's number from 1
    bool previous_enabled { false };
    bool next_enabled { false };
};

// "yyyymmdd" as "mm/dd/yyyy" (characters 5-6, 7-8, 1-4; what is missing stays empty).
std::string queued_date_text(std::string_view yyyymmdd);

// The view of entry `index` (from 0) of `count` jobs, whose .MQD is `mqd_path`.
QueueEntryView queue_entry_view(const std::string& mqd_path, const spool::QueueRecord& record, int index, int count);

} // namespace vmesock
