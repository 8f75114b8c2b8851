// output_targets_test: what an output's name stands for, through both faces: every kind of
// target (devices, FIFOs, a socket, links, standard output, a directory, protected and linked
// files) under each output (fir design's --output, --response and --plot; the classic's
// --save-coefficients, --save-response and --save-plots with the target as the numbered file in
// its directory).  A device, FIFO or socket is written in place and stays what it was; a link
// is kept and the file it names replaced; a refusal says why and, in fir design, leaves the
// run's other output as it was.  The devices are made with mknod in the test's own directory
// (as root, as CI runs; without root those rows are skipped).
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/waits.h"

namespace {

using fir_test::PipeResult;
using fir_test::TempDir;

enum class Target {
    null_device,
    full_device,
    fifo_with_reader,
    fifo_without_reader,
    socket,
    link_to_file,
    link_to_standard_output,
    dash,
    directory,
    read_only_file,
    private_file,
    another_users_file,
    hard_linked_file,
};

const char* target_name(Target t)
{
    switch (t) {
    case Target::null_device: return "null_device";
    case Target::full_device: return "full_device";
    case Target::fifo_with_reader: return "fifo_with_reader";
    case Target::fifo_without_reader: return "fifo_without_reader";
    case Target::socket: return "socket";
    case Target::link_to_file: return "link_to_file";
    case Target::link_to_standard_output: return "link_to_standard_output";
    case Target::dash: return "dash";
    case Target::directory: return "directory";
    case Target::read_only_file: return "read_only_file";
    case Target::private_file: return "private_file";
    case Target::another_users_file: return "another_users_file";
    case Target::hard_linked_file: return "hard_linked_file";
    }
    return "?";
}

struct Output {
    const char* name;
    const char* design_option;   // fir design's option
    const char* classic_option;  // the classic's directory option
    const char* classic_file;    // the file it writes there for the first design
    const char* design_marker;   // how the output's bytes begin
    const char* classic_marker;
};

const Output outputs[] = {
    {"coefficients", "--output", "--save-coefficients", "coefficients-001.txt", "# lowpass", "# coefficients-001.txt"},
    {"response", "--response", "--save-response", "response-001.csv", "frequency,magnitude", "normalized_frequency,"},
    {"plot", "--plot", "--save-plots", "plot-001.png", "\x89PNG\r\n", "\x89PNG\r\n"},
};

enum class Face { design, classic };

struct Case {
    Target target;
    Output output;
    Face face;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << (c.face == Face::design ? "design " : "classic ") << c.output.name << " to " << target_name(c.target);
}

std::string case_name(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.face == Face::design ? "design_" : "classic_") + info.param.output.name + "_" +
           target_name(info.param.target);
}

std::vector<Case> all_cases()
{
    std::vector<Case> cases;
    for (Face face : {Face::design, Face::classic})
        for (const Output& o : outputs)
            for (int t = 0; t <= static_cast<int>(Target::hard_linked_file); t++) {
                // No name in a save directory is "-".
                if (face == Face::classic && static_cast<Target>(t) == Target::dash) continue;
                cases.push_back({static_cast<Target>(t), o, face});
            }
    return cases;
}

// What the descriptor has for reading now and until its writer closes, within the hang limit.
std::string drain(int fd)
{
    std::string got;
    const double deadline = fir_test::now_ms() + fir_test::kHangMs;
    char buffer[65536];
    while (fir_test::now_ms() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            got.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) break;
    }
    return got;
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

mode_t kind_of(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

class OutputTargets : public ::testing::TestWithParam<Case> {
protected:
    TempDir dir_;
};

TEST_P(OutputTargets, EachKindIsWrittenAsItIsOrRefusedWithTheReason)
{
    const Case& c = GetParam();
    const bool design = c.face == Face::design;
    const std::string save_dir = dir_.file("saved");
    if (!design) {
        ASSERT_EQ(mkdir(save_dir.c_str(), 0755), 0);
    }
    const std::string path = design ? dir_.file(std::string("target-") + c.output.name) : save_dir + "/" + c.output.classic_file;
    const std::string marker = design ? c.output.design_marker : c.output.classic_marker;
    const std::string real = dir_.file("real-file");
    const std::string other_name = dir_.file("other-name");
    int reader = -1;  // the FIFO's reader, or the socket's listener

    // The target.
    switch (c.target) {
    case Target::null_device:
    case Target::full_device:
        if (mknod(path.c_str(), S_IFCHR | 0666, c.target == Target::null_device ? makedev(1, 3) : makedev(1, 7)) != 0) {
            GTEST_SKIP() << "mknod needs root: " << std::strerror(errno);
        }
        break;
    case Target::fifo_with_reader:
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        break;
    case Target::fifo_without_reader:
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        break;
    case Target::socket: {
        reader = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(reader, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(bind(reader, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
        ASSERT_EQ(listen(reader, 4), 0);
        break;
    }
    case Target::link_to_file:
        dir_.write("real-file", "OLD");
        ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
        break;
    case Target::link_to_standard_output:
        ASSERT_EQ(symlink("/dev/stdout", path.c_str()), 0);
        break;
    case Target::dash:
        break;
    case Target::directory:
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        break;
    case Target::read_only_file:
    case Target::private_file:
    case Target::another_users_file:
    case Target::hard_linked_file:
        {
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, "OLD", 3), 3);
            close(fd);
        }
        if (c.target == Target::read_only_file) {
            ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        }
        if (c.target == Target::private_file) {
            ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        }
        if (c.target == Target::another_users_file) {
            if (chown(path.c_str(), 1234, 1234) != 0) {
                GTEST_SKIP() << "chown needs root: " << std::strerror(errno);
            }
            ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        }
        if (c.target == Target::hard_linked_file) {
            ASSERT_EQ(link(path.c_str(), other_name.c_str()), 0);
        }
        break;
    }

    // The run.  fir design's other output (a file of old contents) shows that a refusal changes
    // nothing; the classic goes on with its dialogue after a file it could not write.
    const std::string name = c.target == Target::dash ? "-" : path;
    const std::string companion = dir_.file(c.output.design_option == std::string("--output") ? "companion.csv" : "companion.txt");
    // The reader takes what the run writes while it runs: a large output does not fit a pipe's buffer.
    std::string received;
    bool accepted = false;
    std::thread receiver;
    if (c.target == Target::fifo_with_reader) receiver = std::thread([&] { received = drain(reader); });
    if (c.target == Target::socket)
        receiver = std::thread([&] {
            pollfd p{reader, POLLIN, 0};
            if (poll(&p, 1, fir_test::kHangMs) != 1) return;
            int connection = accept(reader, nullptr, nullptr);
            if (connection < 0) return;
            accepted = true;
            received = drain(connection);
            close(connection);
        });
    PipeResult r;
    if (design) {
        dir_.write(companion.substr(companion.rfind('/') + 1), "OLD-COMPANION");
        const std::string companion_option =
            c.output.design_option == std::string("--output") ? "--response=" + companion : "--output=" + companion;
        r = fir_test::run_fir({"design", "lowpass", "--taps=5", "--cutoff=0.3", "--points=257",
                               std::string(c.output.design_option) + "=" + name, companion_option});
    } else {
        r = fir_test::run_fir({"--display=none", std::string(c.output.classic_option) + "=" + save_dir}, "1\n21\n1\n..");
    }

    if (receiver.joinable()) receiver.join();
    auto expect_refused = [&](const std::string& reason) {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        if (design) {
            EXPECT_EQ(fir_test::read_file(companion), "OLD-COMPANION") << "a refusal changes no other output";
        }
    };
    auto expect_written = [&]() {
        EXPECT_EQ(r.status, 0) << r.err;
        if (design) {
            EXPECT_NE(fir_test::read_file(companion), "OLD-COMPANION");
        }
    };
    struct stat st {};
    switch (c.target) {
    case Target::null_device:
    case Target::full_device:
        if (c.target == Target::null_device)
            expect_written();
        else
            expect_refused("No space left on device");
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device is never replaced";
        EXPECT_EQ(st.st_rdev, c.target == Target::null_device ? makedev(1, 3) : makedev(1, 7));
        break;
    case Target::fifo_with_reader:
        expect_written();
        EXPECT_TRUE(starts_with(received, marker)) << "the reader gets the output";
        EXPECT_EQ(kind_of(path), static_cast<mode_t>(S_IFIFO));
        break;
    case Target::fifo_without_reader:
        expect_refused("no process is reading the FIFO");
        EXPECT_EQ(kind_of(path), static_cast<mode_t>(S_IFIFO));
        break;
    case Target::socket: {
        expect_written();
        EXPECT_TRUE(accepted) << "the run connected";
        EXPECT_TRUE(starts_with(received, marker)) << "the listener gets the output";
        EXPECT_EQ(kind_of(path), static_cast<mode_t>(S_IFSOCK));
        break;
    }
    case Target::link_to_file:
        expect_written();
        EXPECT_EQ(kind_of(path), static_cast<mode_t>(S_IFLNK)) << "the link is kept";
        EXPECT_TRUE(starts_with(fir_test::read_file(real), marker)) << "the file it names is replaced";
        break;
    case Target::link_to_standard_output:
    case Target::dash:
        expect_written();
        EXPECT_NE(r.out.find(marker), std::string::npos) << "the output is on standard output";
        if (c.target == Target::link_to_standard_output) {
            EXPECT_EQ(kind_of(path), static_cast<mode_t>(S_IFLNK));
        }
        break;
    case Target::directory:
        expect_refused("Is a directory");
        EXPECT_EQ(kind_of(path), static_cast<mode_t>(S_IFDIR));
        break;
    case Target::read_only_file:
        expect_refused("read-only");
        EXPECT_EQ(fir_test::read_file(path), "OLD");
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        break;
    case Target::private_file:
        expect_written();
        EXPECT_TRUE(starts_with(fir_test::read_file(path), marker));
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "the replaced file keeps its mode";
        break;
    case Target::another_users_file:
        expect_written();
        EXPECT_TRUE(starts_with(fir_test::read_file(path), marker));
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_uid, 1234u) << "the replaced file keeps its owner (the user may give it away: root)";
        EXPECT_EQ(st.st_gid, 1234u);
        break;
    case Target::hard_linked_file:
        expect_refused("hard links");
        EXPECT_EQ(fir_test::read_file(path), "OLD");
        EXPECT_EQ(fir_test::read_file(other_name), "OLD");
        break;
    }
    if (reader >= 0) close(reader);
    // Nothing of the run is left beside its files: no temporary, no lock.
    for (const std::string& where : {dir_.path(), save_dir}) {
        DIR* d = opendir(where.c_str());
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            EXPECT_EQ(std::string(e->d_name).find(".fir-"), std::string::npos) << e->d_name;
        }
        closedir(d);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutputTargets, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace

namespace {

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A run's outputs as one set: each case's command (run by sh in the case's directory, "fir"
// the program under test) with what it must answer and what its files must hold after.
TEST(OutputSet, IsCheckedWholeBeforeTheFirstFileIsWritten)
{
    const struct {
        const char* name;
        const char* command;
        int status;
        const char* says;  // on standard error ("" for nothing)
        const char* k;     // what k.txt holds after ("OLD": untouched)
    } cases[] = {
        {"a missing directory", "fir design lowpass --taps=5 --cutoff=0.3 --output=k.txt --plot=nodir/p.png", 1,
         "cannot write nodir/p.png: No such file or directory", "OLD"},
        {"two outputs, one file", "fir design lowpass --taps=5 --cutoff=0.3 --output=k.txt --response=k.txt", 1,
         "cannot write k.txt: the same file as --output", "OLD"},
        {"one file by two names", "ln -s k.txt other && fir design lowpass --taps=5 --cutoff=0.3 --output=k.txt --plot=other", 1,
         "cannot write other: the same file as --output", "OLD"},
        {"standard output twice", "fir design lowpass --taps=5 --cutoff=0.3 --response=-", 1,
         "cannot write standard output: --output writes to standard output too", "OLD"},
        {"standard output by another name", "fir design lowpass --taps=5 --cutoff=0.3 --output=k.txt --response=- --plot=/dev/stdout", 1,
         "cannot write /dev/stdout: --response writes to standard output too", "OLD"},
        {"standard output closed", "fir design lowpass --taps=5 --cutoff=0.3 --response=k.txt >&-", 1,
         "cannot write standard output: standard output is closed", "OLD"},
        {"the figures to a full device", "fir design lowpass --taps=5 --cutoff=0.3 --output=k.txt >/dev/full", 1,
         "cannot write standard output: No space left on device", "# lowpass"},
        {"the figures to a closed standard output", "fir design lowpass --taps=5 --cutoff=0.3 --output=k.txt >&-", 1,
         "cannot write standard output", "# lowpass"},
        {"the help to a full device", "fir design --help >/dev/full", 1,
         "fir: cannot write to standard output: No space left on device", "OLD"},
        {"a full device among files", "fir design lowpass --taps=5 --cutoff=0.3 --output=k.txt --response=/dev/full", 1,
         "cannot write /dev/full: No space left on device", "OLD"},
        {"standard output a file, named /dev/stdout",
         ": > p.png && i=$(stat -c %i p.png) && fir design lowpass --taps=31 --cutoff=0.3 --output=k.txt --plot=/dev/stdout >p.png && "
         "[ \"$(stat -c %i p.png)\" = \"$i\" ] && head -c 4 p.png | grep -q PNG", 0, "", "# lowpass"},
        {"standard input closed", "fir analyse --output=k.txt <&-", 1, "cannot read standard input: it is closed", "OLD"},
        {"every output written", "fir design lowpass --taps=31 --cutoff=0.3 --output=k.txt --response=r.csv --plot=p.png", 0, "",
         "# lowpass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("k.txt", "OLD");
        const PipeResult r = fir_test::run_command("cd '" + dir.path() + "' && fir() { '" FIR_BINARY "' \"$@\"; } && " + c.command);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (*c.says) {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
        EXPECT_EQ(fir_test::read_file(dir.file("k.txt")).substr(0, std::strlen(c.k)), c.k);
        EXPECT_FALSE(exists(dir.file("r.csv")) && c.status != 0) << "a failed run writes no file";
        for (const std::string& entry : dir.entries()) {
            EXPECT_EQ(entry.find(".fir-"), std::string::npos) << entry;
        }
    }
}

// A second run into a file that a run is writing is refused before it starts; the first run's
// set is whole.  The first run is held while it writes its response into a FIFO that the test
// reads only after the second run.
TEST(OutputSet, ASecondRunIntoTheSameFilesIsRefused)
{
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    const int reader = open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string first_err;
    int first_status = -1;
    std::thread first([&] {
        PipeResult r = fir_test::run_fir({"design", "lowpass", "--taps=5", "--cutoff=0.3", "--output=" + dir.file("k.txt"),
                                          "--response=" + dir.file("fifo"), "--points=100001"});
        first_err = r.err;
        first_status = r.status;
    });
    // Held: its response fills the FIFO's buffer, its lock file is there.
    const double deadline = fir_test::now_ms() + fir_test::kHangMs;
    bool locked = false;
    while (!locked && fir_test::now_ms() < deadline) {
        for (const std::string& e : dir.entries()) {
            if (e.find(".lock") != std::string::npos) locked = true;
        }
        if (!locked) usleep(10000);
    }
    ASSERT_TRUE(locked) << "the first run holds a lock on k.txt";
    const PipeResult second = fir_test::run_fir(
        {"design", "highpass", "--taps=7", "--cutoff=0.3", "--output=" + dir.file("k.txt"), "--plot=" + dir.file("p.png")});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("another run of fir is writing it"), std::string::npos) << second.err;
    EXPECT_FALSE(exists(dir.file("p.png"))) << "the refused run writes nothing";
    const std::string response = drain(reader);
    first.join();
    close(reader);
    EXPECT_EQ(first_status, 0) << first_err;
    EXPECT_TRUE(starts_with(response, "frequency,magnitude"));
    EXPECT_NE(fir_test::read_file(dir.file("k.txt")).find("lowpass"), std::string::npos);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"fifo", "k.txt"})) << "the lock is gone with the run";
}

// The classic's save directory given as a link: the files go into the directory it names, and
// the link stays.
TEST(OutputSet, AClassicSaveDirectoryThatIsALinkIsFollowed)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
    ASSERT_EQ(symlink("real", dir.file("plots").c_str()), 0);
    const PipeResult r = fir_test::run_fir({"--display=none", "--save-plots=" + dir.file("plots")}, "1\n21\n1\n..");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kind_of(dir.file("plots")), static_cast<mode_t>(S_IFLNK));
    EXPECT_TRUE(starts_with(fir_test::read_file(dir.file("real/plot-001.png")), "\x89PNG"));
}

}  // namespace
