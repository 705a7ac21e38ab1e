// Batch files that benchmark programs write at run time: realistic ADT messages, and a writer that
// puts a batch on disk a megabyte at a time.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace segvane::bench {

// An ADT^A01 of about 900 bytes, numbered n (its MSH-10, PID-3 and account numbers), its
// segments ended by `end`, its MSH-7 `time`, and `afterPid` (segments, terminated) after its PID.
inline void AppendAdt(std::string& out, std::size_t n, std::string_view family,
                      std::string_view given, std::string_view end = "\r",
                      std::string_view time = "20261210083015", std::string_view afterPid = {}) {
    const std::string id = std::to_string(100000 + n);
    const auto segment = [&](std::string_view text) { out += text, out += end; };
    out += "MSH|^~\\&|ADMIT|NORTHWIND GENERAL|CLINLINK|NORTHWIND GENERAL|";
    out += time;
    segment("||ADT^A01|NWG" + id + "|P|2.5.1");
    segment("EVN|A01|20261210083000|||JSMITH^SMITH^JANE");
    out += "PID|1||" + id + "^^^NWG^MR~558213^^^SPRINGFIELD CLINIC^PI||";
    out += family;
    out += '^';
    out += given;
    segment(
        "^Q||19680412|M||2106-3|12 ELM STREET^APT 4^SPRINGFIELD^IL^62701^USA||"
        "(217)555-0142|(217)555-0199|EN|M|CAT|4000" +
        id);
    out += afterPid;
    out += "NK1|1|";
    out += family;
    segment("^MARY^ANN|SPO|12 ELM STREET^APT 4^SPRINGFIELD^IL^62701^USA|(217)555-0143");
    segment(
        "PV1|1|I|4W^412^B^NWG||||1234^CARTER^ALAN^J^^DR|5678^NGUYEN^LINH^^^DR||MED||||7"
        "|||1234^CARTER^ALAN^J^^DR|IN|4000" +
        id + "|SELF");
    segment("AL1|1|DA|PCN^PENICILLIN^L|SV|HIVES~SHORTNESS OF BREATH");
    segment("DG1|1|I9|428.0^CONGESTIVE HEART FAILURE^I9|||A");
}

// Writes `head`, then messages appended by append(out, n) for n = 0, 1, ... while more(n, bytes
// written so far), then tail(number of messages); a megabyte at a time. Returns the number.
inline std::size_t WriteBatchFile(const std::string& path, std::string head,
                                  const std::function<void(std::string&, std::size_t)>& append,
                                  const std::function<bool(std::size_t, std::size_t)>& more,
                                  const std::function<std::string(std::size_t)>& tail = {}) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::string piece = std::move(head);
    std::size_t written = 0, n = 0;
    while (more(n, written)) {
        append(piece, n++);
        if (piece.size() >= (std::size_t{1} << 20)) {
            written += std::fwrite(piece.data(), 1, piece.size(), file);
            piece.clear();
        }
    }
    if (tail) piece += tail(n);
    std::fwrite(piece.data(), 1, piece.size(), file);
    std::fclose(file);
    return n;
}

}  // namespace segvane::bench
