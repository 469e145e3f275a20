// Runs a command and records, in slices of 25 ms, how many CPUs its threads kept busy and
// how many more they would have used had the machine not been busy with other work: the
// picture that shows where a render runs on one thread, where its threads wait for each
// other and where they wait for the machine. Each line of the command's own output is
// printed at the moment it arrived, between the slices, so phases can be told apart.
//
//   bench_CpuTimeline [--slice MS] [--csv] -- command [arguments...]
//
// Per slice: the time since the start, a bar of busy CPUs ('#', one per CPU, '+' for a
// remaining half or more) followed by the CPUs' worth of time the threads spent ready but
// queued for a CPU ('.'), the two as numbers, the command's page faults and the whole
// machine's busy CPUs from /proc/stat. Busy and queued together are the threads that had
// work: on a machine busy with other work that shows the command's parallelism even
// where the bar of busy CPUs is cut short. --csv prints "ms,busy,queued,faults,machine" lines instead, for plotting. The counts come from
// /proc/PID/task/TID/schedstat (nanoseconds on a CPU and waiting for one), so they are
// exact whatever the kernel's tick.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct ThreadTimes
{
    unsigned long long running = 0;
    unsigned long long queued = 0;
};

// The command's threads' nanoseconds on a CPU and queued for one, each thread by its id.
std::map<int, ThreadTimes> ReadThreadTimes(pid_t pid)
{
    std::map<int, ThreadTimes> times;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(folder.c_str());
    if (!tasks)
        return times;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = folder + "/" + entry->d_name + "/schedstat";
        FILE* file = std::fopen(path.c_str(), "r");
        if (!file)
            continue;
        ThreadTimes thread;
        if (std::fscanf(file, "%llu %llu", &thread.running, &thread.queued) == 2)
            times[std::atoi(entry->d_name)] = thread;
        std::fclose(file);
    }
    closedir(tasks);
    return times;
}

// The command's page faults so far (minor and major, every thread's).
unsigned long long ReadPageFaults(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return 0;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof(line), file) != nullptr;
    std::fclose(file);
    // The command's name, in parentheses, may hold spaces: count fields after its end.
    const char* rest = read ? std::strrchr(line, ')') : nullptr;
    unsigned long long minor = 0;
    unsigned long long major = 0;
    if (!rest || std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %llu %*u %llu", &minor, &major) != 2)
        return 0;
    return minor + major;
}

// Jiffies the whole machine spent busy and in all, from the first line of /proc/stat.
struct MachineTimes
{
    unsigned long long busy = 0;
    unsigned long long total = 0;
};

MachineTimes ReadMachineTimes()
{
    MachineTimes times;
    FILE* file = std::fopen("/proc/stat", "r");
    if (!file)
        return times;
    unsigned long long field[10] = {};
    if (std::fscanf(file, "cpu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu", &field[0], &field[1], &field[2],
                    &field[3], &field[4], &field[5], &field[6], &field[7], &field[8], &field[9])
        >= 8) {
        for (int i = 0; i < 8; ++i)
            times.total += field[i];
        // Idle and waiting for input or output count as free.
        times.busy = times.total - field[3] - field[4];
    }
    std::fclose(file);
    return times;
}

// The sum over threads of what each gained since before; a thread new since then counts
// from zero, one that ended takes its last slice with it.
ThreadTimes Gained(const std::map<int, ThreadTimes>& before, const std::map<int, ThreadTimes>& now)
{
    ThreadTimes gained;
    for (const auto& [id, thread] : now) {
        const auto earlier = before.find(id);
        const ThreadTimes start = earlier == before.end() ? ThreadTimes{} : earlier->second;
        gained.running += thread.running - std::min(thread.running, start.running);
        gained.queued += thread.queued - std::min(thread.queued, start.queued);
    }
    return gained;
}

// cpus as '#' (and '+' for a remaining half or more), then queued as '.'.
std::string Bar(double cpus, double queued)
{
    std::string bar(static_cast<std::size_t>(cpus), '#');
    if (cpus - static_cast<double>(bar.size()) >= 0.5)
        bar += '+';
    bar.append(static_cast<std::size_t>(queued + 0.5), '.');
    return bar;
}

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--slice MS] [--csv] -- command [arguments...]\n", program);
    return 2;
}

// Copies whatever the command wrote, line by line, each line stamped with its arrival.
class OutputRelay
{
public:
    explicit OutputRelay(int descriptor) : descriptor(descriptor) {}

    // Reads what is there; false once the command has closed its output.
    bool Relay(double milliseconds, bool csv)
    {
        char chunk[4096];
        const ssize_t got = read(descriptor, chunk, sizeof(chunk));
        if (got <= 0)
            return got < 0 && errno == EINTR;
        pending.append(chunk, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::printf(csv ? "# %.0f ms: %s\n" : "%7.0f ms  | %s\n", milliseconds, pending.substr(0, end).c_str());
            pending.erase(0, end + 1);
        }
        std::fflush(stdout);
        return true;
    }

private:
    int descriptor;
    std::string pending;
};

} // namespace

int main(int argc, char** argv)
{
    int sliceMs = 25;
    bool csv = false;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (std::strcmp(argv[first], "--slice") == 0 && first + 1 < argc)
            sliceMs = std::max(1, std::atoi(argv[++first]));
        else if (std::strcmp(argv[first], "--csv") == 0)
            csv = true;
        else
            return Usage(argv[0]);
    }
    if (first + 1 >= argc)
        return Usage(argv[0]);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 1;
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execvp(argv[first + 1], argv + first + 1);
        std::perror(argv[first + 1]);
        _exit(127);
    }
    close(pipeEnds[1]);
    OutputRelay relay(pipeEnds[0]);

    const Clock::time_point start = Clock::now();
    const auto since = [&start](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - start).count();
    };
    const auto slice = std::chrono::milliseconds(sliceMs);
    std::map<int, ThreadTimes> threads = ReadThreadTimes(child);
    MachineTimes machine = ReadMachineTimes();
    unsigned long long faults = ReadPageFaults(child);
    const long cpus = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    Clock::time_point sliceStart = start;
    double runningSum = 0.0;
    double queuedSum = 0.0;
    int slices = 0;
    int lonelySlices = 0;
    bool open = true;
    // The command's exit status: the slices end when they see it end, which reaps it.
    int status = 0;
    if (csv)
        std::printf("ms,busy,queued,faults,machine\n");
    while (true) {
        const Clock::time_point sliceEnd = sliceStart + slice;
        // Relays the command's output until the slice is over.
        while (open) {
            const int wait = static_cast<int>(
                std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(sliceEnd - Clock::now()).count()));
            pollfd waiting{pipeEnds[0], POLLIN, 0};
            if (poll(&waiting, 1, wait) <= 0)
                break;
            open = relay.Relay(since(Clock::now()), csv);
        }
        // Once the command's output is closed, nothing wakes the wait: sleep out the slice.
        while (!open && Clock::now() < sliceEnd)
            usleep(1000);
        const std::map<int, ThreadTimes> now = ReadThreadTimes(child);
        const MachineTimes machineNow = ReadMachineTimes();
        const unsigned long long faultsNow = ReadPageFaults(child);
        if (waitpid(child, &status, WNOHANG) == child)
            break;
        const double elapsedNs = std::chrono::duration<double, std::nano>(Clock::now() - sliceStart).count();
        const ThreadTimes gained = Gained(threads, now);
        const double busy = static_cast<double>(gained.running) / elapsedNs;
        const double queued = static_cast<double>(gained.queued) / elapsedNs;
        const unsigned long long machineTotal = machineNow.total - machine.total;
        const double machineBusy =
            machineTotal > 0 ? static_cast<double>(cpus) * static_cast<double>(machineNow.busy - machine.busy)
                                   / static_cast<double>(machineTotal)
                             : 0.0;
        const double at = since(Clock::now());
        const unsigned long long newFaults = faultsNow - std::min(faultsNow, faults);
        if (csv)
            std::printf("%.0f,%.2f,%.2f,%llu,%.1f\n", at, busy, queued, newFaults, machineBusy);
        else
            std::printf("%7.0f ms  %-16s busy %4.1f  queued %4.1f  faults %5llu  machine %4.1f\n", at,
                        Bar(busy, queued).c_str(), busy, queued, newFaults, machineBusy);
        runningSum += busy;
        queuedSum += queued;
        ++slices;
        // A slice in which the command kept one CPU busy or less, though it was working.
        if (busy > 0.2 && busy < 1.5)
            ++lonelySlices;
        threads = now;
        machine = machineNow;
        faults = faultsNow;
        sliceStart = sliceEnd;
    }
    while (open)
        open = relay.Relay(since(Clock::now()), csv);
    const double wall = since(Clock::now()) / 1000.0;
    std::printf("%s%.2f s, %d slices of %d ms: mean busy %.2f CPUs, mean queued %.2f, %d slices at one CPU or less\n",
                csv ? "# " : "", wall, slices, sliceMs, slices ? runningSum / slices : 0.0,
                slices ? queuedSum / slices : 0.0, lonelySlices);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
