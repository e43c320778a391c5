// What stands at the files' names: permissions that refuse an OPEN, a
// directory at the input's name, a name beside a missing input that nearly
// matches it, and something already at the output's name, which is never
// followed or changed.
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fault_setup.h"

namespace {

using namespace fault_setup;
using namespace testing_support;

// ---------------------------------------------------------------------------
// Permissions. Root passes every permission check, so as root the program
// runs as the unprivileged user nobody.

constexpr uid_t kNobody = 65534;

void drop_privileges_if_root() {
  if (geteuid() != 0)
    return;
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
    _exit(126);
}

// Why permissions cannot be tested here, or empty when they can: the
// unprivileged user must run the program and be refused a write into a
// directory without the write bit.
std::string why_permissions_are_not_checked(const std::string &program) {
  ScratchDir probe;
  if (chmod(probe.path().c_str(), 0555) != 0)
    return "cannot change a directory's mode";
  const std::string file = probe.file("probe");
  pid_t pid = fork();
  if (pid == 0) {
    drop_privileges_if_root();
    if (access(program.c_str(), X_OK) != 0)
      _exit(2);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    _exit(fd >= 0 ? 3 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  switch (WIFEXITED(status) ? WEXITSTATUS(status) : -1) {
  case 0:
    return "";
  case 2:
    return "the unprivileged user cannot run " + program;
  case 3:
    return "permissions are not enforced for this user";
  case 126:
    return "cannot switch to the user nobody";
  default:
    return "the probe failed";
  }
}

struct PermissionCase {
  const char *what;
  Program program;
  mode_t directory_mode;
  mode_t input_mode;  // powers only
  std::string report; // but its last line:
  testing_support::ProgramFile refused;
  OpenFailure failure;
};

void PrintTo(const PermissionCase &c, std::ostream *out) { *out << c.what; }

class PermissionTest : public testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionTest, OpenReportsTheSystemsReason) {
  if (const char *why = missing(Feature::RunAsAnotherUser); why != nullptr && geteuid() == 0)
    GTEST_SKIP() << why;
  const PermissionCase &c = GetParam();
  // The build tree may be out of nobody's reach: as root, run a copy.
  ScratchDir copy;
  std::string program = path_of(c.program);
  if (geteuid() == 0) {
    const std::string copied = copy.file("program");
    std::filesystem::copy_file(program, copied);
    ASSERT_EQ(chmod(copied.c_str(), 0755), 0);
    ASSERT_EQ(chmod(copy.path().c_str(), 0755), 0);
    program = copied;
  }
  const std::string why = why_permissions_are_not_checked(program);
  if (!why.empty())
    GTEST_SKIP() << why;
  ScratchDir dir;
  const std::string input = "1\n2 3\n";
  if (c.program == Program::Powers) {
    dir.write(kInput, input);
    ASSERT_EQ(chmod(dir.file(kInput).c_str(), c.input_mode), 0);
  }
  ASSERT_EQ(chmod(dir.path().c_str(), c.directory_mode), 0);
  RunOptions options;
  options.in_child = drop_privileges_if_root;
  RunResult result = testing_support::run_program(program, dir.path(), options);
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(result.standard_error,
            c.report + testing_support::open_failure_line(dir.path(), c.refused, c.failure));
  EXPECT_FALSE(dir.read(output_of(c.program))) << "an output was created";
  if (c.program == Program::Powers) {
    ASSERT_EQ(chmod(dir.file(kInput).c_str(), 0644), 0);
    EXPECT_EQ(dir.read(kInput), input);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionTest,
    testing::Values(
        PermissionCase{"powers, output directory not writable", Program::Powers, 0555, 0644,
                       "open: Permission denied\n"
                       "apparent state: unit 2 named PotenciasSaida.txt\n",
                       testing_support::kPowersOutput, OpenFailure::Creating},
        PermissionCase{"factorials, output directory not writable", Program::Factorials, 0555, 0,
                       "open: Permission denied\napparent state: unit 1 named Fatorial.txt\n",
                       testing_support::kFactorialsOutput, OpenFailure::Creating},
        PermissionCase{"powers, input not readable", Program::Powers, 0777, 0200,
                       "open: Permission denied\n"
                       "apparent state: unit 1 named PotenciasEntrada.txt\n",
                       testing_support::kPowersInput, OpenFailure::Reading}));

TEST(InputNameTest, DirectoryAtTheInputsNameIsRefusedAtOpen) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.file(kInput).c_str(), 0755), 0);
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(result.standard_error,
            "open: Is a directory\napparent state: unit 1 named PotenciasEntrada.txt\n" +
                testing_support::open_failure_line(dir.path(), testing_support::kPowersInput,
                                                   OpenFailure::Reading));
  EXPECT_FALSE(dir.read(kOutput));
}

// The input looked for where its full path is out of the ordinary: in the
// root directory, whose name already ends in the separator, and in a
// directory whose path is longer than the rest of the report, which the
// report shortens in the middle, never cutting the reason or a line end.

struct MissingInputCase {
  const char *what;
  // The directory to run in; empty when there is none to be had here.
  std::function<std::string(const ScratchDir &)> directory;
};

void PrintTo(const MissingInputCase &c, std::ostream *out) { *out << c.what; }

class MissingInputTest : public testing::TestWithParam<MissingInputCase> {};

// As the report shows a name: at most 1024 bytes, its first 510, "..." and
// its last 511.
std::string shown_name(const std::string &name) {
  return name.size() <= 1024 ? name : name.substr(0, 510) + "..." + name.substr(name.size() - 511);
}

TEST_P(MissingInputTest, IsReportedByItsFullPath) {
  const MissingInputCase &c = GetParam();
  ScratchDir scratch;
  const std::string directory = c.directory(scratch);
  if (directory.empty())
    GTEST_SKIP() << "no such directory here, or none the program can run in";
  RunResult result = testing_support::run_program(programs().powers, directory);
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(result.standard_error,
            "open: No such file or directory\n" + apparent_state(testing_support::kPowersInput) +
                shown_name(full_path(directory, kInput)) + ": cannot open it for reading\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(directory) / kOutput));
}

std::string root_directory(const ScratchDir &) {
  return std::filesystem::exists(std::string("/") + kInput) ? "" : "/";
}

// Windows takes no current directory past 260 bytes.
std::string deep_directory(const ScratchDir &scratch) {
  if (programs().platform == Platform::Windows)
    return "";
  std::string path = scratch.path();
  while (path.size() < 3000) {
    path += "/" + std::string(200, 'd');
    if (mkdir(path.c_str(), 0755) != 0)
      return "";
  }
  return path;
}

INSTANTIATE_TEST_SUITE_P(Paths, MissingInputTest,
                         testing::Values(MissingInputCase{"in the root directory", root_directory},
                                         MissingInputCase{"in a directory of a 3000-byte path",
                                                          deep_directory}));

// ---------------------------------------------------------------------------
// A missing input whose folder holds a name that nearly matches it: the
// report names the nearest and how to rename it, in the platform's words.

bool on_windows() { return programs().platform == Platform::Windows; }

std::string rename_help(const std::string &name) {
  return on_windows() ? "help: rename it: ren " + name +
                            " PotenciasEntrada.txt (in cmd or PowerShell), or in Explorer once "
                            "\"File name extensions\" is on in its View menu\n"
                      : "help: rename it: mv " + name + " PotenciasEntrada.txt\n";
}

// The report of a missing input in dir, with lines after its own.
std::string missing_input_report(const ScratchDir &dir, const std::string &lines) {
  return "open: No such file or directory\n" + apparent_state(testing_support::kPowersInput) +
         testing_support::open_failure_line(dir.path(), testing_support::kPowersInput,
                                            OpenFailure::Reading) +
         lines;
}

enum class Near { SecondExtension, OtherExtension, NoExtension, Workbook, OtherCase, None };

// The note and help on name, of kind near. Built in the test, once the
// platform is known.
std::string near_name_lines(const std::string &name, Near near) {
  const std::string note = "note: the folder holds " + name;
  switch (near) {
  case Near::SecondExtension:
    return note +
           (on_windows() ? ", the name with a second extension, which Explorer hides while its "
                           "\"File name extensions\" setting is off\n"
                         : ", the name with a second extension\n") +
           rename_help(name);
  case Near::OtherExtension:
    return note + ", the name with another extension\n" + rename_help(name);
  case Near::NoExtension:
    return note + ", the name without its extension\n" + rename_help(name);
  case Near::Workbook:
    return note + ", a spreadsheet's workbook, which is not text\n"
                  "help: save the sheet from its spreadsheet program as CSV, then rename that "
                  "file to PotenciasEntrada.txt\n";
  case Near::OtherCase:
    return note + ", which differs only in letter case: file names here tell cases apart\n" +
           rename_help(name);
  case Near::None:
    break;
  }
  return "";
}

struct NearNameCase {
  const char *what;
  std::vector<std::string> folder; // beside the missing input
  std::string named;               // the one the note names
  Near near;
};

void PrintTo(const NearNameCase &c, std::ostream *out) { *out << c.what; }

class NearNameTest : public testing::TestWithParam<NearNameCase> {};

TEST_P(NearNameTest, IsNamedWithItsRename) {
  const NearNameCase &c = GetParam();
  ScratchDir dir;
  for (const std::string &name : c.folder)
    dir.write(name, "1\n2 3\n");
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(result.standard_error, missing_input_report(dir, near_name_lines(c.named, c.near)));
  EXPECT_FALSE(dir.read(kOutput));
}

INSTANTIATE_TEST_SUITE_P(
    Names, NearNameTest,
    testing::Values(
        NearNameCase{"a second extension, hidden by Explorer",
                     {"PotenciasEntrada.txt.txt"},
                     "PotenciasEntrada.txt.txt",
                     Near::SecondExtension},
        NearNameCase{"another extension",
                     {"PotenciasEntrada.csv"},
                     "PotenciasEntrada.csv",
                     Near::OtherExtension},
        NearNameCase{"no extension", {"PotenciasEntrada"}, "PotenciasEntrada", Near::NoExtension},
        NearNameCase{"a workbook, which a rename would not make text",
                     {"PotenciasEntrada.xlsx"},
                     "PotenciasEntrada.xlsx",
                     Near::Workbook},
        // Several: the kind first (a second extension, another extension,
        // none, a workbook), then the byte order, whatever order the folder
        // lists them in.
        NearNameCase{"several, a second extension first",
                     {"PotenciasEntrada.xlsx", "PotenciasEntrada", "PotenciasEntrada.dat",
                      "potenciasentrada.TXT.csv", "PotenciasEntrada.txt.txt"},
                     "PotenciasEntrada.txt.txt",
                     Near::SecondExtension},
        NearNameCase{"several of one kind, the first in byte order",
                     {"PotenciasEntrada.dat", "PotenciasEntrada.xlsx", "PotenciasEntrada.csv"},
                     "PotenciasEntrada.csv",
                     Near::OtherExtension},
        NearNameCase{"none near enough",
                     {"PotenciasSaida.txt.txt", "PotenciasEntrada (1).txt", "PotenciasEntrada.txt~",
                      "PotenciasEntrada.txt.a b", "Potencias.txt", "PotenciasEntradas.txt",
                      "XPotenciasEntrada.txt"},
                     "",
                     Near::None}));

// Another case of the name: on Linux another name, which the note names; on
// Windows the same, which the run reads.
TEST(NearNameTest, AnotherCaseIsNamedWhereNamesTellCasesApart) {
  ScratchDir dir;
  dir.write("potenciasentrada.TXT", "1\n2 3\n");
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  if (on_windows()) {
    EXPECT_EQ(result.ending, Ending::Success) << result.describe();
    EXPECT_EQ(dir.read(kOutput), testing_support::records("  8.\n"));
    return;
  }
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(result.standard_error,
            missing_input_report(dir, near_name_lines("potenciasentrada.TXT", Near::OtherCase)));
}

// The folder is looked at on a failed OPEN of the input alone: a run that
// fails later, or creates no output, says nothing of the name beside it.
TEST(NearNameTest, IsNotLookedForWhereTheInputOpens) {
  ScratchDir dir;
  dir.write("PotenciasEntrada.txt.txt", "1\n2 3\n");
  dir.write(kInput, "1\n2 x\n");
  RunResult result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.first_error_line(), "invalid number: incomprehensible list input");
  EXPECT_EQ(result.standard_error.find("the folder holds"), std::string::npos)
      << result.standard_error;
  dir.write(kInput, "1\n2 3\n");
  ASSERT_EQ(std::remove(dir.file(kOutput).c_str()), 0);
  ASSERT_EQ(mkdir(dir.file(kOutput).c_str(), 0755), 0);
  result = testing_support::run_program(programs().powers, dir.path());
  EXPECT_EQ(result.first_error_line(), "open: 'new' file exists");
  EXPECT_EQ(result.standard_error.find("the folder holds"), std::string::npos)
      << result.standard_error;
}

// ---------------------------------------------------------------------------
// Something already at the output's name is never followed or changed.

enum class AtTheName { DanglingLink, LinkToAFile, Directory, EarlierOutput };

struct ExistingOutputCase {
  const char *what;
  Program program;
  AtTheName at_the_name;
};

void PrintTo(const ExistingOutputCase &c, std::ostream *out) { *out << c.what; }

class ExistingOutputTest : public testing::TestWithParam<ExistingOutputCase> {};

TEST_P(ExistingOutputTest, IsNeitherFollowedNorChanged) {
  const ExistingOutputCase &c = GetParam();
  ScratchDir dir;
  const char *output = output_of(c.program);
  if (c.program == Program::Powers)
    dir.write(kInput, "1\n2 3\n");
  switch (c.at_the_name) {
  case AtTheName::DanglingLink:
    ASSERT_EQ(symlink("target.txt", dir.file(output).c_str()), 0);
    break;
  case AtTheName::LinkToAFile:
    dir.write("target.txt", "kept\n");
    ASSERT_EQ(symlink("target.txt", dir.file(output).c_str()), 0);
    break;
  case AtTheName::Directory:
    ASSERT_EQ(mkdir(dir.file(output).c_str(), 0755), 0);
    break;
  case AtTheName::EarlierOutput:
    ASSERT_EQ(testing_support::run_program(path_of(c.program), dir.path()).ending, Ending::Success);
    break;
  }
  const std::optional<std::string> earlier = dir.read(output);
  RunResult result = testing_support::run_program(path_of(c.program), dir.path());
  EXPECT_EQ(result.ending, Ending::Abnormal) << result.describe();
  EXPECT_EQ(result.standard_error,
            "open: 'new' file exists\n" + apparent_state(output_file_of(c.program)) +
                testing_support::open_failure_line(dir.path(), output_file_of(c.program),
                                                   OpenFailure::InTheWay));
  EXPECT_EQ(dir.read("target.txt"), c.at_the_name == AtTheName::LinkToAFile
                                        ? std::optional<std::string>("kept\n")
                                        : std::nullopt);
  struct stat status;
  ASSERT_EQ(lstat(dir.file(output).c_str(), &status), 0);
  EXPECT_EQ(S_ISDIR(status.st_mode), c.at_the_name == AtTheName::Directory);
  EXPECT_EQ(S_ISLNK(status.st_mode),
            c.at_the_name == AtTheName::DanglingLink || c.at_the_name == AtTheName::LinkToAFile);
  if (c.at_the_name == AtTheName::EarlierOutput) {
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(dir.read(output), earlier);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExistingOutputTest,
    testing::Values(
        ExistingOutputCase{"factorials, dangling link", Program::Factorials,
                           AtTheName::DanglingLink},
        ExistingOutputCase{"factorials, link to a file", Program::Factorials,
                           AtTheName::LinkToAFile},
        ExistingOutputCase{"factorials, directory", Program::Factorials, AtTheName::Directory},
        ExistingOutputCase{"factorials, earlier output", Program::Factorials,
                           AtTheName::EarlierOutput},
        ExistingOutputCase{"powers, dangling link", Program::Powers, AtTheName::DanglingLink},
        ExistingOutputCase{"powers, link to a file", Program::Powers, AtTheName::LinkToAFile},
        ExistingOutputCase{"powers, directory", Program::Powers, AtTheName::Directory},
        ExistingOutputCase{"powers, earlier output", Program::Powers, AtTheName::EarlierOutput}));

} // namespace
