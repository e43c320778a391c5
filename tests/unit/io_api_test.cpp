// The C entry points as a caller other than the two programs may use them,
// in process: several elements in one item transfer, a name padded with
// blanks and a status in lower case, a WRITE longer than the record buffer.
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "in_process_run.h"
#include "program_run.h"
#include "runtime.h"
#include "statements/io_api.h"
#include "units/units.h"

namespace {

class IoApiTest : public testing::Test {
protected:
  void SetUp() override {
    f_init();
    ASSERT_EQ(chdir(directory_.path().c_str()), 0);
  }
  void TearDown() override { rt::close_all_units(); }

  // Unit 3 on name, as a caller passes it: its length, no NUL relied on.
  void open(std::string name, std::string status) {
    olist control = {
        0,       3, name.data(), static_cast<ftnlen>(name.size()), status.data(), nullptr,
        nullptr, 0, nullptr};
    f_open(&control);
  }
  void close() {
    cllist control = {0, 3, nullptr};
    f_clos(&control);
  }

  cilist statement_ = {0, 3, 0, nullptr, 0};
  ftnint integer_type_ = TYINT;
  testing_support::ScratchDir directory_;
  testing_support::InProcessRun in_process_;
};

// A count above one takes that many elements, each length bytes after the
// one before, in the same record.
TEST_F(IoApiTest, ItemOfSeveralElements) {
  open("out.txt", "new");
  std::int32_t written[3] = {1, -20, 300};
  ftnint three = 3;
  s_wsle(&statement_);
  do_lio(&integer_type_, &three, reinterpret_cast<char *>(written), sizeof written[0]);
  e_wsle();
  close();
  EXPECT_EQ(directory_.read("out.txt"), " 1 -20 300\n");

  open("out.txt", "old");
  std::int32_t read[3] = {};
  s_rsle(&statement_);
  do_lio(&integer_type_, &three, reinterpret_cast<char *>(read), sizeof read[0]);
  e_rsle();
  EXPECT_EQ(read[0], 1);
  EXPECT_EQ(read[1], -20);
  EXPECT_EQ(read[2], 300);
}

// The blanks that pad a name to its declared length are not part of it,
// and only the status's first letter counts, in either case.
TEST_F(IoApiTest, NamePaddedWithBlanksAndStatusInLowerCase) {
  open("out.txt   ", "new");
  close();
  EXPECT_EQ(directory_.read("out.txt"), "");
  EXPECT_FALSE(directory_.read("out.txt   "));
  const testing_support::Outcome outcome = in_process_.run([this] { open("out.txt ", "o"); });
  EXPECT_EQ(outcome.end, testing_support::End::Returned) << outcome.report;
  EXPECT_TRUE(rt::unit_at(3)->readable);
}

// A WRITE of 1200 items, 9,600 positions, goes out in pieces before its end;
// once it ends its record is whole: lines of ten items, each line but the
// last ended before the item that would not fit, and counted, so that a
// take-back leaves it.
TEST_F(IoApiTest, WriteLongerThanTheRecordBuffer) {
  open("out.txt", "new");
  integer value = 1234567; // " 1234567": 8 positions
  ftnint one = 1;
  s_wsle(&statement_);
  for (int i = 0; i < 1200; ++i)
    do_lio(&integer_type_, &one, reinterpret_cast<char *>(&value), sizeof value);
  e_wsle();
  std::string line;
  for (int i = 0; i < 10; ++i)
    line += " 1234567";
  std::string record;
  for (int i = 0; i < 120; ++i)
    record += line + "\n";
  EXPECT_EQ(directory_.read("out.txt"), record);
  rt::take_back_partial_records();
  EXPECT_EQ(directory_.read("out.txt"), record) << "the ended WRITE was taken back";
  EXPECT_EQ(rt::unit_at(3)->records_written, 1);
}

} // namespace
