// The same run done the plain C way, to measure station_means against: every
// token through fscanf, every line through fprintf, stdio buffering as it
// comes. Same files, same selection rule, same annual mean; on clean input it
// writes the same bytes. Not for production use: no care for malformed input
// beyond what fscanf does on its own.
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Months = 12;
constexpr double MissingThreshold = 100.0;

struct Flags {
    int* values;
    long count;
    long room;
};

void add_flag(Flags& flags, int flag) {
    if (flags.count == flags.room) {
        flags.room = flags.room ? flags.room * 2 : 100;
        flags.values = static_cast<int*>(std::realloc(flags.values, static_cast<std::size_t>(flags.room) * sizeof(int)));
        if (!flags.values) {
            std::fputs("Abnormal program termination\r\n", stderr);
            std::exit(3);
        }
    }
    flags.values[flags.count++] = flag;
}

// Code, two reals and an integer; the code may be longer than two characters.
bool read_station_entry(std::FILE* list, char (&code)[256]) {
    double aux_real_1 = 0.0;
    double aux_real_2 = 0.0;
    int aux_int = 0;
    return list && std::fscanf(list, "%255s", code) == 1 && std::fscanf(list, "%le", &aux_real_1) == 1 &&
           std::fscanf(list, "%le", &aux_real_2) == 1 && std::fscanf(list, "%d", &aux_int) == 1;
}

bool read_year_record(std::FILE* station, int& year, double (&months)[Months]) {
    if (!station || std::fscanf(station, "%d", &year) != 1) return false;
    for (double& month : months)
        if (std::fscanf(station, "%le", &month) != 1) return false;
    return true;
}

// Each month added in x87 extended precision and rounded to double, the sum
// scaled by the extended 1/12: the arithmetic station_means does.
double annual_mean(const double (&months)[Months]) {
    double sum = 0.0;
    for (double month : months)
        if (std::fabs(month) < MissingThreshold)
            sum = static_cast<double>(static_cast<long double>(sum) + static_cast<long double>(month));
    return static_cast<double>(static_cast<long double>(sum) * (1.0L / 12));
}

void station_file_name(const char* code, char (&name)[300]) { std::snprintf(name, sizeof name, "t%sr.dat", code); }

}  // namespace

int main() {
    int period_start = 0;
    int period_end = 0;
    int carried_value = 0;
    std::FILE* info = std::fopen("info.dat", "r");
    if (!info || std::fscanf(info, "%d", &period_start) != 1 || std::fscanf(info, "%d", &period_end) != 1 ||
        std::fscanf(info, "%d", &carried_value) != 1) {
        std::fputs("baseline: cannot read three integers from \"info.dat\"\r\n", stderr);
        return 1;
    }
    std::fclose(info);

    char code[256];
    char name[300];
    int year = 0;
    double months[Months];
    Flags flags = {nullptr, 0, 0};

    // Pass 1: first and last record of every station against the period.
    std::FILE* list = std::fopen("tabl.dat", "r");
    while (read_station_entry(list, code)) {
        station_file_name(code, name);
        std::FILE* station = std::fopen(name, "r");
        std::printf("%s\r\n", name);
        std::fflush(stdout);
        bool first = true;
        int flag = 1;
        bool has_records = false;
        while (read_year_record(station, year, months)) {
            if (first && year > period_start) flag = 0;
            first = false;
            has_records = true;
        }
        if (!has_records || year < period_end) flag = 0;
        add_flag(flags, flag);
        if (station) std::fclose(station);
    }
    if (list) std::fclose(list);

    std::FILE* report = std::fopen("info_out.dat", "wb");
    if (report) {
        std::fprintf(report, "%d %d %d\r\n", period_start, period_end, carried_value);
        for (long i = 0; i < flags.count; ++i) std::fprintf(report, "%d\r\n", flags.values[i]);
        std::fclose(report);
    }

    // Pass 2: the means of every selected station's records in the period.
    std::FILE* means = std::fopen("m_out.dat", "wb");
    list = std::fopen("tabl.dat", "r");
    long index = 0;
    while (read_station_entry(list, code)) {
        station_file_name(code, name);
        std::FILE* station = std::fopen(name, "r");
        if (index < flags.count && flags.values[index] == 1) {
            while (read_year_record(station, year, months))
                if (period_start <= year && year <= period_end && means)
                    std::fprintf(means, "%d %g\r\n", year, annual_mean(months));
        }
        ++index;
        if (station) std::fclose(station);
    }
    if (list) std::fclose(list);
    if (means) std::fclose(means);
    std::free(flags.values);
    return 0;
}
