// Shared by every test binary: GoogleTest's flags, then the paths of the
// programs under test for the end-to-end suites.
#include <gtest/gtest.h>

#include "program_run.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testing_support::parse_program_arguments(argc, argv);
  return RUN_ALL_TESTS();
}
