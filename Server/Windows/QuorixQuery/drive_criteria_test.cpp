// Criterion 18 through the library's interface: drive counts, letters,
// sizes rounded to whole hundredths (total up, free down) and the drive type
// that binds the other sub-criteria to the same drive.
#include "Server/Windows/QuorixQuery/testing/query_folder_test.h"

namespace quorix::query::testing {
namespace {

class DriveCriteria : public QueryFolderTest<DriveCriteria> {
 public:
  static std::vector<std::pair<std::string, MachineSpec>> Machines() {
    MachineSpec one;
    one.drives = {{"C:", 9.5367f, 9.5367f, "Hard Drive"},
                  {"D:", 0, 0, "CD-ROM Drive"},
                  {"E:", 10.0f, 700.125f, "Hard Drive"}};
    MachineSpec two;
    two.drives = {{"C:", 700.125f, 2.5f, "Hard Drive"},
                  {"D:", 20.0f, 10.0249f, "Hard Drive"},
                  {"F:", 0, 0, "CD-ROM Drive"}};
    MachineSpec three;
    MachineSpec four;
    four.drives = {{"A:", 0, 0, "Floppy Drive"}, {"C:", 10.015f, 10.02f, "Hard Drive"}};
    return {{"one", one}, {"two", two}, {"three", three}, {"four", four}};
  }
};

TEST_P(DriveCriteria, GivesTheExactResult) { checkRow(); }

INSTANTIATE_TEST_SUITE_P(
    CountsAndLetters, DriveCriteria,
    ::testing::Values(
        QueryRow{"CountOfAnyType", [](QuerySpec& q) { q.driveCount = "2"; }, "four"},
        QueryRow{"CountThree", [](QuerySpec& q) { q.driveCount = "3"; }, "one;two"},
        QueryRow{"CountOfOneType",
                 [](QuerySpec& q) {
                   q.driveCount = "2";
                   q.driveType = "Hard Drive";
                 },
                 "one;two"},
        QueryRow{"CountTypeComparedExactly",
                 [](QuerySpec& q) {
                   q.driveCount = "2";
                   q.driveType = "hard drive";
                 },
                 ""},
        QueryRow{"Count258Is2", [](QuerySpec& q) { q.driveCount = "258"; }, "four"},
        QueryRow{"Count300Is44", [](QuerySpec& q) { q.driveCount = "300"; }, ""},
        QueryRow{"LetterPattern", [](QuerySpec& q) { q.driveLetter = "c*"; }, "one;two;four"},
        QueryRow{"LetterWithColon", [](QuerySpec& q) { q.driveLetter = "c:"; }, "one;two;four"},
        QueryRow{"LetterTrailingBackslash", [](QuerySpec& q) { q.driveLetter = "c:\\"; }, ""},
        QueryRow{"LetterAndTypeOnTheSameDrive",
                 [](QuerySpec& q) {
                   q.driveLetter = "d:";
                   q.driveType = "CD-ROM Drive";
                 },
                 "one"},
        QueryRow{"LetterAndTypeFoldCase",
                 [](QuerySpec& q) {
                   q.driveLetter = "d:";
                   q.driveType = "hard*";
                 },
                 "two"},
        QueryRow{"TypeAlone", [](QuerySpec& q) { q.driveType = "cd-rom*"; }, "one;two"},
        QueryRow{"TypeAloneFloppy", [](QuerySpec& q) { q.driveType = "Floppy Drive"; }, "four"},
        QueryRow{"MachineWithTwoPassingDrivesOnce",
                 [](QuerySpec& q) {
                   q.driveLetter = "?:";
                   q.driveType = "Hard*";
                 },
                 "one;two;four"}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    Sizes, DriveCriteria,
    ::testing::Values(
        QueryRow{"TotalRoundsUp",
                 [](QuerySpec& q) {
                   q.driveTotal = "9.54";
                   q.driveType = "Hard Drive";
                 },
                 "one"},
        QueryRow{"TotalNeverRoundsDown",
                 [](QuerySpec& q) {
                   q.driveTotal = "9.53";
                   q.driveType = "Hard Drive";
                 },
                 ""},
        QueryRow{"FreeIsCut",
                 [](QuerySpec& q) {
                   q.driveFree = "9.53";
                   q.driveType = "Hard*";
                 },
                 "one"},
        QueryRow{"FreeNeverRoundsUp",
                 [](QuerySpec& q) {
                   q.driveFree = "9.54";
                   q.driveType = "Hard*";
                 },
                 ""},
        QueryRow{"TotalHalfHundredthUp",
                 [](QuerySpec& q) {
                   q.driveTotal = "700.13";
                   q.driveType = "*drive";
                 },
                 "two"},
        QueryRow{"FreeHalfHundredthDown",
                 [](QuerySpec& q) {
                   q.driveFree = "700.12";
                   q.driveType = "*drive";
                 },
                 "one"},
        QueryRow{"TotalWholeStays",
                 [](QuerySpec& q) {
                   q.driveTotal = "10";
                   q.driveType = "Hard*";
                 },
                 "one"},
        QueryRow{"TotalTenOhTwo",
                 [](QuerySpec& q) {
                   q.driveTotal = "10.02";
                   q.driveType = "Hard Drive";
                 },
                 "four"},
        QueryRow{"FreeTenOhTwo",
                 [](QuerySpec& q) {
                   q.driveFree = "10.02";
                   q.driveType = "Hard Drive";
                 },
                 "two;four"},
        QueryRow{"SizeNotWholeHundredthsMatchesNothing",
                 [](QuerySpec& q) {
                   q.driveTotal = "10.025";
                   q.driveType = "Hard Drive";
                 },
                 ""},
        QueryRow{"SizeBoundToTheType",
                 [](QuerySpec& q) {
                   q.driveTotal = "700.13";
                   q.driveType = "CD*";
                 },
                 ""},
        QueryRow{"TotalAndFree",
                 [](QuerySpec& q) {
                   q.driveTotal = "9.54";
                   q.driveFree = "9.53";
                   q.driveType = "Hard Drive";
                 },
                 "one"},
        QueryRow{"LetterAndTotal",
                 [](QuerySpec& q) {
                   q.driveLetter = "e:";
                   q.driveTotal = "10";
                   q.driveType = "Hard*";
                 },
                 "one"},
        QueryRow{"ZeroSizeLeavesTheTypeFilter",
                 [](QuerySpec& q) {
                   q.driveTotal = "0";
                   q.driveType = "floppy*";
                 },
                 "four"},
        QueryRow{"SizeWithAnyTypeAppliesNothing", [](QuerySpec& q) { q.driveTotal = "9.54"; },
                 "one;two;three;four"}),
    RowName);

}  // namespace
}  // namespace quorix::query::testing
