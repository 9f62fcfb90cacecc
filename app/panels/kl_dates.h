// TDateSpec: the German holiday (or named day) of a date. Names are UTF-8 texts for display.
#pragma once
#include "shared/kl_procs.h"

#include <cstdint>
#include <string>

class TDateSpec {
public:
    // Makes date the current date and finds its name; Easter and Advent are worked out once
    // per year.
    void SetDate(TDateTime date);
    TDateTime Date() const { return date_; }
    bool IsHoliday() const { return !holiday_.empty(); }
    const std::string& Holiday() const { return holiday_; }
    TDateTime Easter() const { return easter_; }
    TDateTime FirstAdvent() const { return firstAdvent_; }

private:
    TDateTime date_ = 0;
    std::string holiday_;
    TDateTime easter_ = 0;
    TDateTime firstAdvent_ = 0;
    uint16_t year_ = 0;
};
