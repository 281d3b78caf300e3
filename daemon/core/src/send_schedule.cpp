/*
 * Packs the clock into an ordered number and tests windows with it; one across midnight is tested
 * by its gap.
 */
#include "daemon/send_schedule.h"

namespace vmesock {

long time_of_day_number(int hour, int minute, int second) { return hour * 10000L + minute * 100L + second; }

bool inside_sending_window(long start, long stop, long now)
{
    if (start < stop)
        return start <= now && now <= stop;
    return !(stop < now && now < start);
}

} // namespace vmesock
