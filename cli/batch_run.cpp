/*
 * Plans a batch and runs it. planBatch pairs each input with an output path and refuses a plan in
 * which outputs collide or would replace an input; runBatch passes the pairs to runOne, in forked
 * children or one after another, and turns the tally into an exit status. Interrupt handling is
 * armed only around the runs. Both ways of running ask for a stop before each new picture, so the
 * first Ctrl-C lets started ones finish.
 */
#include "cli/batch_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "cli/batch_interrupt.h"
#include "cli/image_format_table.h"
#include "files/platform/safe_file.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// At most this many pictures run side by side.
constexpr unsigned kMostSideBySide = 64;

void showProgress(const BatchSettings& settings, size_t index, size_t count, const BatchPicture& picture) {
    if (settings.quiet) return;
    std::fprintf(stderr, "[%zu/%zu] %s -> %s\n", index + 1, count, picture.in.c_str(), picture.out.c_str());
    std::fflush(stderr);
}

// run counts the pictures that ended, failed ones included; falling short of the planned number is
// how runBatch recognises a cancelled batch.
struct Tally {
    size_t failed = 0;
    size_t run = 0;
};

void count(Tally& tally, int status) {
    ++tally.run;
    if (status != 0) ++tally.failed;
}

void runOneAfterAnother(const std::vector<BatchPicture>& pictures, const BatchSettings& settings,
                        const std::function<int(const BatchPicture&)>& runOne, Tally& tally) {
    for (size_t k = 0; k < pictures.size() && !batchStopRequested(); ++k) {
        showProgress(settings, k, pictures.size(), pictures[k]);
        count(tally, runOne(pictures[k]));
    }
}

#ifndef _WIN32
// Each picture in a child process that the compiled filter is inherited by;
// as many at once as there are processors.
void runSideBySide(const std::vector<BatchPicture>& pictures, const BatchSettings& settings,
                   const std::function<int(const BatchPicture&)>& runOne, Tally& tally) {
    // hardware_concurrency may return 0 when the number is unknown. With 16 processors and 3
    // pictures, most is 3.
    unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    size_t most = std::min<size_t>({processors, kMostSideBySide, pictures.size()});
    std::map<pid_t, size_t> running;
    size_t next = 0;
    for (;;) {
        // Fills the free places, then waits below for one child to end. After a stop request it
        // starts nothing more, but the children still running are collected.
        while (!batchStopRequested() && next < pictures.size() && running.size() < most) {
            showProgress(settings, next, pictures.size(), pictures[next]);
            // Text left in the buffer would be copied into the child and printed twice.
            std::fflush(stdout);
            pid_t child = fork();
            if (child == 0) {
                becomeBatchChild();
                int status = runOne(pictures[next]);
                std::fflush(stdout);
                std::fflush(stderr);
                // _exit skips the exit handlers inherited from the parent and flushes nothing,
                // hence the two flushes before it. Only the low eight bits of the status reach the
                // parent.
                _exit(status);
            }
            if (child < 0) {
                // No process to spare: this one runs the picture itself.
                count(tally, runOne(pictures[next++]));
                continue;
            }
            addBatchChild(child);
            running[child] = next++;
        }
        if (running.empty()) return;
        int status = 0;
        pid_t ended = waitpid(-1, &status, 0);
        if (ended < 0) {
            // A signal cut the wait short; any other error leaves nothing to wait for.
            if (errno == EINTR) continue;
            return;
        }
        removeBatchChild(ended);
        auto found = running.find(ended);
        // A child not started by this loop stands for no picture.
        if (found == running.end()) continue;
        if (WIFSIGNALED(status))
            std::fprintf(stderr, "tessel run: '%s' was not written: its run ended by signal %d\n",
                         pictures[found->second].out.c_str(), WTERMSIG(status));
        count(tally, WIFEXITED(status) ? WEXITSTATUS(status) : 1);
        running.erase(found);
    }
}
#endif

}  // namespace

bool isOutputFormat(const char* format) {
    ImageFormat written;
    // The format comes without its dot: "png" is tried as "picture.png". An empty one or one with
    // a dot inside is refused.
    return *format && std::strchr(format, '.') == nullptr &&
           outputFormatFor((std::string("picture.") + format).c_str(), written);
}

// A null outDir means beside the input, a null format keeps the input's extension. "in/cat.jpg"
// with suffix "-x" and format "png" becomes "in/cat-x.png". Nothing is written here; after a
// failure pictures may be partly filled.
bool planBatch(const std::vector<const char*>& inputs, const char* outDir, const char* suffix, const char* format,
               std::vector<BatchPicture>& pictures, std::string& error) {
    pictures.clear();
    std::map<std::string, std::string> inputOf;
    for (const char* input : inputs) {
        if (std::strcmp(input, "-") == 0) {
            error = "a batch reads its pictures from files, not '-' (standard input)";
            return false;
        }
        fs::path in(input);
        std::string name = in.stem().string() + (suffix ? suffix : "");
        name += format ? std::string(".") + format : in.extension().string();
        fs::path out = outDir ? fs::path(outDir) / name : in.parent_path() / name;
        BatchPicture picture{input, out.string()};
        // The normalised absolute path is the key, so "out/../a.png" and "a.png" count as one. On
        // a duplicate emplace keeps the first entry, whose input the message names.
        auto [place, added] = inputOf.emplace(fs::absolute(out).lexically_normal().string(), picture.in);
        if (!added) {
            error = "'" + place->second + "' and '" + picture.in + "' would both be written to '" + picture.out + "'";
            return false;
        }
        pictures.push_back(picture);
    }
    // A pass of its own, because an output can match an input that comes later in the list.
    // Without outDir, suffix and format, each output is its own input and is refused here.
    for (const BatchPicture& picture : pictures)
        for (const char* input : inputs)
            if (sameFile(picture.out, input) ||
                fs::absolute(picture.out).lexically_normal() == fs::absolute(input).lexically_normal()) {
                error = "'" + picture.out + "' would replace the input '" + input + "'";
                return false;
            }
    return true;
}

int runBatch(const std::vector<BatchPicture>& pictures, const BatchSettings& settings,
             const std::function<int(const BatchPicture&)>& runOne) {
    Tally tally;
    armBatchInterrupts();
#ifndef _WIN32
    if (settings.sideBySide && pictures.size() > 1)
        runSideBySide(pictures, settings, runOne, tally);
    else
#endif
        runOneAfterAnother(pictures, settings, runOne, tally);
    disarmBatchInterrupts();
    // Tested before failures, so a cancelled batch returns 130 even if some pictures failed. A
    // Ctrl-C after the last picture has started leaves none out, and the usual status follows.
    if (tally.run < pictures.size()) {
        std::fprintf(stderr, "tessel run: cancelled; %zu of %zu pictures were not run\n", pictures.size() - tally.run,
                     pictures.size());
        return 130;
    }
    if (tally.failed == 0) return 0;
    std::fprintf(stderr, "tessel run: %zu of %zu pictures failed; the others were written\n", tally.failed,
                 pictures.size());
    return 1;
}

}  // namespace tessel
