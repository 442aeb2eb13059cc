/*
 * Tests the Jet-style date functions. JetDateAdd is run over each interval code, across the
 * 1899-12-30 epoch and on bad input. JetDateValue and JetTimeValue read texts under format
 * settings, and ParseStoredDateTime and ParseJetDateLiteral read stored and literal texts.
 * JetWeekday, JetDatePart and JetDateDiff count weekdays, weeks and boundaries. Bad input shows
 * either as a thrown ConvertError or as a result that tests false.
 */
#include "db/sql/jet_dates.h"

#include <gtest/gtest.h>

namespace vesk::db {
namespace {

using rtl::EncodeDate;
using rtl::EncodeDateTime;

// Hours, minutes and seconds default to zero and milliseconds are always zero, so At(2024, 1, 31)
// is midnight.
TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0) { return EncodeDateTime({y, m, d}, {h, n, s, 0}); }

TEST(JetDates, DateAddEveryInterval) {
  const TDateTime base = At(2024, 1, 31, 10, 30, 0);
  // Worked from 2024-01-31 10:30: "q" 1 reaches April 31, which is clamped to April 30; "m" 13
  // reaches February 2025, which has 28 days. "y" and "w" add single days like "d" (2 days gives
  // Feb 2), while "ww" adds seven (Feb 7). "h" 14 runs past midnight to 00:30 on Feb 1.
  struct {
    const char* interval;
    double number;
    TDateTime expected;
  } cases[] = {
      {"yyyy", 1, At(2025, 1, 31, 10, 30)},
      {"q", 1, At(2024, 4, 30, 10, 30)},   // clamped to the month's end
      {"m", 1, At(2024, 2, 29, 10, 30)},   // leap February
      {"M", -2, At(2023, 11, 30, 10, 30)},
      {"m", 13, At(2025, 2, 28, 10, 30)},
      {"y", 1, At(2024, 2, 1, 10, 30)},
      {"d", -31, At(2023, 12, 31, 10, 30)},
      {"w", 2, At(2024, 2, 2, 10, 30)},
      {"ww", 1, At(2024, 2, 7, 10, 30)},
      {"h", 14, At(2024, 2, 1, 0, 30)},
      {"n", -31, At(2024, 1, 31, 9, 59)},
      {"s", 33, At(2024, 1, 31, 10, 30, 33)},
      {"d", 1.6, At(2024, 2, 2, 10, 30)},  // rounded to a whole number
  };
  for (const auto& c : cases) {
    const TDateTime got = JetDateAdd(c.interval, c.number, base);
    // A tolerance of 1e-9 of a day, about 86 microseconds, absorbs floating rounding in the time
    // fraction.
    EXPECT_NEAR(got.Value(), c.expected.Value(), 1e-9) << c.interval << " " << c.number;
  }
}

TEST(JetDates, DateAddAcrossTheEpochKeepsTheTimeOfDay) {
  // 1899-12-31 06:00 minus two days is 1899-12-29 06:00, which OLE writes -1.25.
  EXPECT_NEAR(JetDateAdd("d", -2, At(1899, 12, 31, 6)).Value(), -1.25, 1e-9);
  // Adding 24 hours to -1.25 yields 0.25, not the raw sum -0.25: a negative OLE value keeps its
  // time of day as a positive fraction, so the addition has to go through the calendar date and
  // time.
  EXPECT_NEAR(JetDateAdd("h", 24, TDateTime(-1.25)).Value(), 0.25, 1e-9);
}

TEST(JetDates, DateAddRejectsBadIntervalsAndRanges) {
  EXPECT_THROW(JetDateAdd("x", 1, At(2024, 1, 1)), rtl::ConvertError);
  EXPECT_THROW(JetDateAdd("", 1, At(2024, 1, 1)), rtl::ConvertError);
  // Adding 9000 years to 2024 gives a year the conversion does not accept, so the call throws.
  EXPECT_THROW(JetDateAdd("yyyy", 9000, At(2024, 1, 1)), rtl::ConvertError);
}

TEST(JetDates, DateValueFollowsTheSettingsOrder) {
  rtl::TFormatSettings russian;  // dd.mm.yyyy
  rtl::TFormatSettings american = russian;
  american.ShortDateFormat = "m/d/yyyy";
  EXPECT_EQ(JetDateValue("01.02.2024", russian), EncodeDate(2024, 2, 1));
  // Slash and dash separators are accepted as well as the settings' dot, as long as one separator
  // is used throughout; a trailing time is dropped and only the date is kept.
  EXPECT_EQ(JetDateValue("01/02/2024 10:11:12", russian), EncodeDate(2024, 2, 1));
  EXPECT_EQ(JetDateValue("01-02-24", russian), EncodeDate(2024, 2, 1));
  EXPECT_EQ(JetDateValue("01/02/2024", american), EncodeDate(2024, 1, 2));
  EXPECT_EQ(JetDateValue("2024-02-01", american), EncodeDate(2024, 2, 1));
  // Two-digit years pivot here: 49 reads as 2049 and 50 as 1950.
  EXPECT_EQ(JetDateValue("31.12.49", russian), EncodeDate(2049, 12, 31));
  EXPECT_EQ(JetDateValue("31.12.50", russian), EncodeDate(1950, 12, 31));
  EXPECT_FALSE(JetDateValue("31.02.2024", russian));
  EXPECT_FALSE(JetDateValue("01.02/2024", russian));
  EXPECT_FALSE(JetDateValue("tomorrow", russian));
  EXPECT_FALSE(JetDateValue("", russian));
}

TEST(JetDates, TimeValueReadsTheTimePart) {
  EXPECT_EQ(JetTimeValue("10:11:12"), rtl::EncodeTime(10, 11, 12, 0));
  EXPECT_EQ(JetTimeValue("01/02/2024 10:11:12"), rtl::EncodeTime(10, 11, 12, 0));
  EXPECT_EQ(JetTimeValue("7:05"), rtl::EncodeTime(7, 5, 0, 0));
  EXPECT_EQ(JetTimeValue("12:30 am"), rtl::EncodeTime(0, 30, 0, 0));
  EXPECT_EQ(JetTimeValue("1:30:00 PM"), rtl::EncodeTime(13, 30, 0, 0));
  // A date with no time part gives a time of zero rather than failing.
  EXPECT_EQ(JetTimeValue("01.02.2024"), TDateTime(0));
  EXPECT_FALSE(JetTimeValue("25:00"));
  EXPECT_FALSE(JetTimeValue("10:00 later"));
}

TEST(JetDates, StoredTextsReadAsDateTimes) {
  EXPECT_EQ(ParseStoredDateTime("2024-05-01 10:30:00"), At(2024, 5, 1, 10, 30));
  EXPECT_EQ(ParseStoredDateTime("2024-05-01T10:30:00.250Z"),
            EncodeDateTime({2024, 5, 1}, {10, 30, 0, 250}));
  EXPECT_EQ(ParseStoredDateTime("2024-05-01"), At(2024, 5, 1));
  EXPECT_EQ(ParseStoredDateTime("01.05.2024 10:30"), At(2024, 5, 1, 10, 30));
  // A time alone falls on the epoch day, as EncodeTime gives it.
  EXPECT_EQ(ParseStoredDateTime("10:30:00"), rtl::EncodeTime(10, 30, 0, 0));
  EXPECT_FALSE(ParseStoredDateTime("abc"));
  EXPECT_FALSE(ParseStoredDateTime("2024-13-01"));
  EXPECT_FALSE(ParseStoredDateTime(""));
}

TEST(JetDates, LiteralsReadMonthFirst) {
  EXPECT_EQ(ParseJetDateLiteral("12/31/2016"), At(2016, 12, 31));
  EXPECT_EQ(ParseJetDateLiteral("1/2/2016 23:59:58"), EncodeDateTime({2016, 1, 2}, {23, 59, 58, 0}));
  EXPECT_EQ(ParseJetDateLiteral("2016-12-31"), At(2016, 12, 31));
  EXPECT_EQ(ParseJetDateLiteral("10:30 PM"), rtl::EncodeTime(22, 30, 0, 0));
  // A first number that cannot be a month fails; the parts are not swapped to read it day-first.
  EXPECT_FALSE(ParseJetDateLiteral("31/12/2016"));  // no month 31
  EXPECT_FALSE(ParseJetDateLiteral("yesterday"));
}

TEST(JetDates, WeeksAndBoundariesAsJetCountsThem) {
  const TDateTime jan1 = At(2016, 1, 1);  // a Friday
  // In these cases the third argument picks the first day of the week and the fourth the rule for
  // week one, as the case names give them. For example, 2016 begins on Friday, so the Sunday-first
  // week holding 1 January covers only two days of 2016. Under the four-day rule that week is
  // 2015's week 52, and 3 January starts week 1. DateDiff counts crossed boundaries, not elapsed
  // time: one second across a minute counts 1, and six days count 0 whole weeks.
  struct {
    const char* what;
    std::int64_t got, expected;
  } cases[] = {
      {"weekday, Sunday first", JetWeekday(jan1), 6},
      {"weekday, Monday first", JetWeekday(jan1, 2), 5},
      {"weekday, the workstation's (Monday)", JetWeekday(jan1, 0), 5},
      {"week of 1 January", JetDatePart("ww", jan1), 1},
      {"first four-day week: 1 Jan 2016 is in 2015's last", JetDatePart("ww", jan1, 1, 2), 52},
      {"first full week, Monday first", JetDatePart("ww", jan1, 2, 3), 52},
      {"week of 3 Jan, first four-day week", JetDatePart("ww", At(2016, 1, 3), 1, 2), 1},
      {"day of the year", JetDatePart("y", At(2016, 12, 31)), 366},
      {"years by calendar", JetDateDiff("yyyy", At(2016, 12, 31), At(2017, 1, 1)), 1},
      {"whole weeks", JetDateDiff("w", At(2016, 1, 1), At(2016, 1, 7)), 0},
      {"Sundays crossed", JetDateDiff("ww", At(2016, 1, 2), At(2016, 1, 3)), 1},
      {"Mondays crossed", JetDateDiff("ww", At(2016, 1, 2), At(2016, 1, 3), 2), 0},
      {"minutes by boundary", JetDateDiff("n", At(2016, 1, 1, 10, 0, 59), At(2016, 1, 1, 10, 1, 0)), 1},
      {"days before the epoch", JetDateDiff("d", TDateTime(-1.25), TDateTime(0.5)), 1},
      {"backwards", JetDateDiff("m", At(2016, 3, 1), At(2016, 1, 31)), -2},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_THROW(JetDateDiff("x", jan1, jan1), rtl::ConvertError);
  // A first day of 9 is rejected with a throw.
  EXPECT_THROW(JetDatePart("ww", jan1, 9), rtl::ConvertError);
}

}  // namespace
}  // namespace vesk::db
