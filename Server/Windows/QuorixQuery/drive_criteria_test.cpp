// Criterion 18 through the library's interface: drive counts, letters,
// sizes rounded to whole hundredths (total up, free down) and the drive type
// that binds the other sub-criteria to the same drive.
#include "Server/Windows/QuorixQuery/testing/query_folder_test.h"

namespace quorix::query::testing {
namespace {

class DriveCriteria : public QueryFolderTest<DriveCriteria> {
 public:
  static std::vector<std::pair<std::string, TestMachine>> Machines() {
    TestMachine one;
    one.drives = {{"C:", 9.5367f, 9.5367f, "Hard Drive"},
                  {"D:", 0, 0, "CD-ROM Drive"},
                  {"E:", 10.0f, 700.125f, "Hard Drive"}};
    TestMachine two;
    two.drives = {{"C:", 700.125f, 2.5f, "Hard Drive"},
                  {"D:", 20.0f, 10.0249f, "Hard Drive"},
                  {"F:", 0, 0, "CD-ROM Drive"}};
    TestMachine three;
    TestMachine four;
    four.drives = {{"A:", 0, 0, "Floppy Drive"}, {"C:", 10.015f, 10.02f, "Hard Drive"}};
    return {{"one", one}, {"two", two}, {"three", three}, {"four", four}};
  }
};

TEST_P(DriveCriteria, GivesTheExactResult) { checkRow(); }

INSTANTIATE_TEST_SUITE_P(
    CountsAndLetters, DriveCriteria,
    ::testing::Values(
        QueryRow{"CountOfAnyType", [](TestQuery& q) { q.driveCount = "2"; }, "four"},
        QueryRow{"CountThree", [](TestQuery& q) { q.driveCount = "3"; }, "one;two"},
        QueryRow{"CountOfOneType",
                 [](TestQuery& q) {
                   q.driveCount = "2";
                   q.driveType = "Hard Drive";
                 },
                 "one;two"},
        QueryRow{"CountTypeComparedExactly",
                 [](TestQuery& q) {
                   q.driveCount = "2";
                   q.driveType = "hard drive";
                 },
                 ""},
        QueryRow{"Count258Is2", [](TestQuery& q) { q.driveCount = "258"; }, "four"},
        QueryRow{"Count300Is44", [](TestQuery& q) { q.driveCount = "300"; }, ""},
        QueryRow{"LetterPattern", [](TestQuery& q) { q.driveLetter = "c*"; }, "one;two;four"},
        QueryRow{"LetterWithColon", [](TestQuery& q) { q.driveLetter = "c:"; }, "one;two;four"},
        QueryRow{"LetterTrailingBackslash", [](TestQuery& q) { q.driveLetter = "c:\\"; }, ""},
        QueryRow{"LetterAndTypeOnTheSameDrive",
                 [](TestQuery& q) {
                   q.driveLetter = "d:";
                   q.driveType = "CD-ROM Drive";
                 },
                 "one"},
        QueryRow{"LetterAndTypeFoldCase",
                 [](TestQuery& q) {
                   q.driveLetter = "d:";
                   q.driveType = "hard*";
                 },
                 "two"},
        QueryRow{"TypeAlone", [](TestQuery& q) { q.driveType = "cd-rom*"; }, "one;two"},
        QueryRow{"TypeAloneFloppy", [](TestQuery& q) { q.driveType = "Floppy Drive"; }, "four"},
        QueryRow{"MachineWithTwoPassingDrivesOnce",
                 [](TestQuery& q) {
                   q.driveLetter = "?:";
                   q.driveType = "Hard*";
                 },
                 "one;two;four"}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    Sizes, DriveCriteria,
    ::testing::Values(
        QueryRow{"TotalRoundsUp",
                 [](TestQuery& q) {
                   q.driveTotal = "9.54";
                   q.driveType = "Hard Drive";
                 },
                 "one"},
        QueryRow{"TotalNeverRoundsDown",
                 [](TestQuery& q) {
                   q.driveTotal = "9.53";
                   q.driveType = "Hard Drive";
                 },
                 ""},
        QueryRow{"FreeIsCut",
                 [](TestQuery& q) {
                   q.driveFree = "9.53";
                   q.driveType = "Hard*";
                 },
                 "one"},
        QueryRow{"FreeNeverRoundsUp",
                 [](TestQuery& q) {
                   q.driveFree = "9.54";
                   q.driveType = "Hard*";
                 },
                 ""},
        QueryRow{"TotalHalfHundredthUp",
                 [](TestQuery& q) {
                   q.driveTotal = "700.13";
                   q.driveType = "*drive";
                 },
                 "two"},
        QueryRow{"FreeHalfHundredthDown",
                 [](TestQuery& q) {
                   q.driveFree = "700.12";
                   q.driveType = "*drive";
                 },
                 "one"},
        QueryRow{"TotalWholeStays",
                 [](TestQuery& q) {
                   q.driveTotal = "10";
                   q.driveType = "Hard*";
                 },
                 "one"},
        QueryRow{"TotalTenOhTwo",
                 [](TestQuery& q) {
                   q.driveTotal = "10.02";
                   q.driveType = "Hard Drive";
                 },
                 "four"},
        QueryRow{"FreeTenOhTwo",
                 [](TestQuery& q) {
                   q.driveFree = "10.02";
                   q.driveType = "Hard Drive";
                 },
                 "two;four"},
        QueryRow{"SizeNotWholeHundredthsMatchesNothing",
                 [](TestQuery& q) {
                   q.driveTotal = "10.025";
                   q.driveType = "Hard Drive";
                 },
                 ""},
        QueryRow{"SizeBoundToTheType",
                 [](TestQuery& q) {
                   q.driveTotal = "700.13";
                   q.driveType = "CD*";
                 },
                 ""},
        QueryRow{"TotalAndFree",
                 [](TestQuery& q) {
                   q.driveTotal = "9.54";
                   q.driveFree = "9.53";
                   q.driveType = "Hard Drive";
                 },
                 "one"},
        QueryRow{"LetterAndTotal",
                 [](TestQuery& q) {
                   q.driveLetter = "e:";
                   q.driveTotal = "10";
                   q.driveType = "Hard*";
                 },
                 "one"},
        QueryRow{"ZeroSizeLeavesTheTypeFilter",
                 [](TestQuery& q) {
                   q.driveTotal = "0";
                   q.driveType = "floppy*";
                 },
                 "four"},
        QueryRow{"SizeWithAnyTypeAppliesNothing", [](TestQuery& q) { q.driveTotal = "9.54"; },
                 "one;two;three;four"}),
    RowName);

}  // namespace
}  // namespace quorix::query::testing
