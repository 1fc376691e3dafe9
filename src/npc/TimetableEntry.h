#pragma once
// Reading one timetable entry from content, for every kind of character:
//   { "schedule": "CLASSROOM", "time": "8:30" }
// into any record with an enumerated `schedule` and a text `time`.

#include "platform/content/FieldCodec.h"

#include <string>

namespace hp {

template <class Record> void ReadTimetableEntry(const Json& json, Record& out, FieldReader& reader) {
    if (!json.is_object())
        reader.Fail("expected a timetable entry, e.g. {\"schedule\": \"CLASSROOM\", \"time\": \"8:30\"}");
    for (const auto& [key, value] : json.items())
        if (key != "schedule" && key != "time")
            reader.Fail("unknown key \"" + key + "\" in a timetable entry, expected \"schedule\" and \"time\"");
    if (!json.contains("schedule") || !json.contains("time"))
        reader.Fail("a timetable entry needs a \"schedule\" and a \"time\"");
    out = Record{};
    FieldCodec<decltype(out.schedule)>::Read(json["schedule"], out.schedule, reader);
    FieldCodec<std::string>::Read(json["time"], out.time, reader);
}

} // namespace hp
