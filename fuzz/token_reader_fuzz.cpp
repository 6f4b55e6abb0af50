// The token reader against the plain reference reader, token by token, on
// arbitrary bytes read through buffers of every size, so that numbers and
// codes split across refills, carriage returns at piece ends and a Ctrl-Z
// anywhere are all met. Every real must also be what strtod makes of the
// same token. Each vector unit the processor runs reads the text in turn.
//
// Input: byte 0 picks the buffer size, byte 1 the number of token kinds,
// then one byte per kind (low 2 bits: int, real, skipped real, text), read
// in turn and over again; the remaining bytes are the text. For a real or a
// skipped real, bits 2 to 5 of its byte, when not 0, give a run of that many
// reals taken in one call, as the monthly values of a record are. For an
// int, bits 2 to 5, when not 0 or when bit 7 is set, give the reals of a
// record, and runs of such records are first taken together (bit 6: a year
// range stops them, or none does; every other such run keeps the records of
// the range instead) before the int is read; the reference must read exactly
// those records, one by one, to the same place.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "input/record_runs.h"
#include "input/token_reader.h"
#include "reference_tokens.h"
#include "vector_units.h"

namespace {

enum class Kind { Int, Real, SkipReal, Text };

struct Step {
    Kind kind;
    int run;  // reals taken in one call, or of each record; 0 for a single read
    bool records;  // int: runs of records of `run` reals are taken first
    bool stop_range;  // records: years 1800 to 1999 stop a run
};

constexpr int MaxRun = 15;

std::size_t buffer_size_for(unsigned char choice) {
    // Mostly tiny buffers, where every token meets a refill; then buffers
    // just long enough for the 64-byte windows (72 bytes and up), where
    // pieces end every few records; now and then the sizes a real run uses.
    if (choice < 160) return 1 + choice % 32;
    if (choice < 224) return 72 + 2 * (choice - 160);
    return std::size_t{1} << (5 + (choice - 224) % 13);
}

[[noreturn]] void disagree(std::size_t token, const char* kind, const std::string& what) {
    std::fprintf(stderr, "token_reader_fuzz: token %zu (%s): %s\n", token, kind, what.c_str());
    std::abort();
}

std::uint64_t bits_of(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

const char* kind_name(Kind kind) {
    switch (kind) {
    case Kind::Int: return "int";
    case Kind::Real: return "real";
    case Kind::SkipReal: return "skipped real";
    case Kind::Text: return "text";
    }
    return "?";
}

// A run of reals in one call against as many reference reals: success, and
// on success every value, must agree.
bool read_run_both(const Step& step, std::size_t token, TokenReader& real_reader, ReferenceReader& reference) {
    const char* kind = step.kind == Kind::Real ? "reals in a row" : "skipped reals in a row";
    std::string texts[MaxRun];
    bool want_ok = true;
    for (int i = 0; i < step.run && want_ok; ++i) want_ok = reference_real_text(reference, texts[i]);
    double got[MaxRun] = {};
    bool ok = step.kind == Kind::Real ? read_reals(real_reader, got, step.run) : skip_reals(real_reader, step.run);
    if (ok != want_ok) disagree(token, kind, ok ? "reader succeeded, reference failed" : "reader failed, reference succeeded");
    if (ok && step.kind == Kind::Real) {
        for (int i = 0; i < step.run; ++i) {
            double want = std::strtod(texts[i].c_str(), nullptr);
            if (bits_of(got[i]) != bits_of(want)) {
                char line[160];
                std::snprintf(line, sizeof line, "real %d of %d: %a != strtod %a for ", i + 1, step.run, got[i], want);
                disagree(token, kind, line + printable(texts[i]));
            }
        }
    }
    if (!ok && !real_reader.ended) disagree(token, kind, "a failed run left the reader readable");
    return ok;
}

// Records taken together against as many records read one by one by the
// reference: each must read whole, with its year outside the stop range
// unless the run keeps the records of that range, and the first and last
// years must agree. A kept record's year and reals must be the reference's,
// each real what strtod makes of its token.
void skip_records_both(const Step& step, std::size_t token, TokenReader& real_reader, ReferenceReader& reference) {
    std::int32_t low = step.stop_range ? 1800 : 1;
    std::int32_t high = step.stop_range ? 1999 : 0;
    // Every other run with a year range keeps the records of the range, a
    // few at most, as the means pass does.
    int capacity = step.stop_range && token % 2 == 1 ? 1 + static_cast<int>(token / 2 % 4) : 0;
    std::int32_t keys[4] = {};
    double values[4 * MaxRun] = {};
    int kept = 0;
    bool was_ended = real_reader.ended;
    KeptRecords into{keys, values, capacity, 0};
    RecordWalkRequest request;
    request.walk = !step.stop_range ? RecordWalk::Count
                   : capacity > 0   ? RecordWalk::KeepInRange
                                    : RecordWalk::StopInRange;
    request.reals = step.run;
    request.range = WalkRange{low, high};
    request.kept = capacity > 0 ? &into : nullptr;
    RecordRun run = run_unit().walk_plain_records(real_reader, request);
    kept = into.count;
    if (real_reader.ended && !was_ended) disagree(token, "records", "taking records ended the reader");
    if (kept > capacity) disagree(token, "records", "more records kept than there was room for");
    int seen_kept = 0;
    for (std::int64_t i = 0; i < run.count; ++i) {
        std::int32_t year = 0;
        if (!reference_int(reference, year)) disagree(token, "records", "reference has no year for a record taken");
        bool inside = low <= year && year <= high;
        if (inside && capacity == 0) disagree(token, "records", "year " + std::to_string(year) + " should stop the run");
        if (inside && seen_kept == kept) disagree(token, "records", "year " + std::to_string(year) + " taken but not kept");
        if (inside && keys[seen_kept] != year)
            disagree(token, "records", "kept year " + std::to_string(keys[seen_kept]) + " != " + std::to_string(year));
        if (i == 0 && year != run.first) disagree(token, "records", "first year " + std::to_string(run.first) + " != " + std::to_string(year));
        if (i == run.count - 1 && year != run.last) disagree(token, "records", "last year " + std::to_string(run.last) + " != " + std::to_string(year));
        std::string text;
        for (int m = 0; m < step.run; ++m) {
            if (!reference_real_text(reference, text)) disagree(token, "records", "reference fails inside a record taken");
            double want = std::strtod(text.c_str(), nullptr);
            if (inside && bits_of(values[seen_kept * step.run + m]) != bits_of(want)) {
                char line[160];
                std::snprintf(line, sizeof line, "kept real %d of year %d: %a != strtod %a for ", m + 1, year,
                              values[seen_kept * step.run + m], want);
                disagree(token, "records", line + printable(text));
            }
        }
        if (inside) ++seen_kept;
    }
    if (seen_kept != kept) disagree(token, "records", "records kept that were not taken");
}

// One read of each reader; gives back whether both succeeded.
bool read_both(const Step& step, std::size_t token, TokenReader& real_reader, ReferenceReader& reference) {
    Kind kind = step.kind;
    if (step.records) skip_records_both(step, token, real_reader, reference);
    else if (step.run > 0) return read_run_both(step, token, real_reader, reference);
    switch (kind) {
    case Kind::Int: {
        std::int32_t got = 0, want = 0;
        bool ok = read_int(real_reader, got);
        bool want_ok = reference_int(reference, want);
        if (ok != want_ok) disagree(token, kind_name(kind), ok ? "reader succeeded, reference failed" : "reader failed, reference succeeded");
        if (ok && got != want) disagree(token, kind_name(kind), std::to_string(got) + " != " + std::to_string(want));
        return ok;
    }
    case Kind::Real:
    case Kind::SkipReal: {
        std::string text;
        bool want_ok = reference_real_text(reference, text);
        double got = 0.0;
        bool ok = kind == Kind::Real ? read_real(real_reader, got) : skip_real(real_reader);
        if (ok != want_ok)
            disagree(token, kind_name(kind),
                     std::string(ok ? "reader succeeded" : "reader failed") + ", reference token \"" + printable(text) + "\"");
        if (ok && kind == Kind::Real) {
            char* stop = nullptr;
            double want = std::strtod(text.c_str(), &stop);
            if (*stop != '\0') disagree(token, kind_name(kind), "strtod stopped inside \"" + printable(text) + "\"");
            if (bits_of(got) != bits_of(want)) {
                char line[128];
                std::snprintf(line, sizeof line, "%a != strtod %a for ", got, want);
                disagree(token, kind_name(kind), line + printable(text));
            }
        }
        return ok;
    }
    case Kind::Text: {
        std::string got, want;
        bool ok = read_text(real_reader, got);
        bool want_ok = reference_text(reference, want);
        if (ok != want_ok) disagree(token, kind_name(kind), ok ? "reader succeeded, reference failed" : "reader failed, reference succeeded");
        if (ok && got != want) disagree(token, kind_name(kind), "\"" + printable(got) + "\" != \"" + printable(want) + "\"");
        return ok;
    }
    }
    return false;
}

// The walk over the text with the run's unit: every read against the
// reference.
void walk_text(const Step* steps, std::size_t kind_count, std::size_t buffer_size, const char* text,
               std::size_t text_size) {
    ReadBuffer buffer = make_read_buffer(buffer_size);
    TokenReader real_reader = open_token_reader_on_text(std::string_view(text, text_size), buffer);
    ReferenceReader reference = reference_reader(text, text_size);

    // Every successful read takes at least one byte, so the walk is bounded
    // by the text; a few reads after the first failure check that the reader
    // stays ended.
    std::size_t token = 0;
    std::size_t reads_after_end = 0;
    while (reads_after_end < 4) {
        if (token > text_size + 4) disagree(token, "walk", "more tokens than bytes");
        bool ok = read_both(steps[token % kind_count], token, real_reader, reference);
        if (!ok) ++reads_after_end;
        if (!ok && !real_reader.ended) disagree(token, "walk", "a failed read left the reader readable");
        ++token;
    }
    close_token_reader(real_reader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t buffer_size = buffer_size_for(data[0]);
    std::size_t kind_count = 1 + (data[1] & 15u);
    if (size < 2 + kind_count) return 0;
    Step steps[16];
    for (std::size_t i = 0; i < kind_count; ++i) {
        Kind kind = static_cast<Kind>(data[2 + i] % 4);
        int run = kind != Kind::Text ? (data[2 + i] >> 2) & MaxRun : 0;
        bool records = kind == Kind::Int && (run > 0 || (data[2 + i] & 128u) != 0);
        steps[i] = Step{kind, run, records, (data[2 + i] & 64u) != 0};
    }
    const char* text = reinterpret_cast<const char*>(data + 2 + kind_count);
    std::size_t text_size = size - 2 - kind_count;
    // Every unit the processor runs reads the same text.
    for (const VectorUnit& unit : held_units()) {
        if (!unit.runs_here()) continue;
        use_unit_for_run(unit);
        walk_text(steps, kind_count, buffer_size, text, text_size);
    }
    return 0;
}
