// The cut-back that a signal's handler makes before the run ends, in
// process: called where a signal could come, between the statements of a
// WRITE longer than the record buffer, which the programs never make.
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "io_api.h"
#include "program_run.h"
#include "runtime.h"
#include "units.h"

namespace {

class TakeBackTest : public testing::Test {
protected:
  void SetUp() override {
    f_init();
    ASSERT_EQ(chdir(directory_.path().c_str()), 0);
    f_open(&open_);
  }
  void TearDown() override { rt::close_all_units(); }
  std::string file() const { return directory_.read("out.txt").value_or(""); }
  // Items of the WRITE under way, on unit 3.
  void write_items(int count) {
    for (int i = 0; i < count; ++i)
      do_lio(&type_, &one_, reinterpret_cast<char *>(&value_), sizeof value_);
  }

  char name_[8] = "out.txt";
  char status_[4] = "NEW";
  olist open_ = {0, 3, name_, 7, status_, nullptr, nullptr, 0, nullptr};
  cilist write_ = {0, 3, 0, nullptr, 0};
  ftnint type_ = TYINT;
  ftnint one_ = 1;
  integer value_ = 1234567; // " 1234567": 8 positions
  testing_support::ScratchDir directory_;
};

TEST_F(TakeBackTest, LeavesTheWholeRecordsOfTheWritesThatEnded) {
  s_wsle(&write_);
  write_items(1);
  e_wsle();
  const std::string whole = " 1234567\n";
  rt::take_back_partial_records();
  EXPECT_EQ(file(), whole) << "a WRITE that ended was taken back";

  // 600 items, 4,800 positions: the record buffer goes out in pieces
  // before the WRITE's end, each ending inside a line.
  s_wsle(&write_);
  write_items(600);
  ASSERT_GT(file().size(), whole.size()) << "no piece of the long WRITE went out";
  rt::take_back_partial_records();
  EXPECT_EQ(file(), whole) << "a piece of the WRITE under way was left";
}

} // namespace
