/*
 * Tests the smaller services of the platform against the host's view of them: files, printing,
 * module counts, registered objects and the profiler. The last three are process-wide state, so a
 * test that adds to it also removes what it added. Captures collect output only while they are in
 * scope.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "qev/host/faults.h"
#include "qev/host/kernel.h"
#include "qev/platform/libc.h"

namespace qev {
namespace {

TEST(Files, AreReadFromDiskAndReportTheirAbsence) {
  // The process id keeps test processes that run at the same time from sharing a file.
  const std::string path = testing::TempDir() + "qev_files_" + std::to_string(getpid());
  std::ofstream(path) << "abcde";

  kernel::FileStatus status;
  ASSERT_EQ(kernel::getFileStatus(path.c_str(), &status), 0);
  EXPECT_EQ(status.size, 5);
  const int32_t file = kernel::openFile(path.c_str());
  char text[4] = {};
  EXPECT_EQ(kernel::readFile(file, text, 3), 3);
  EXPECT_EQ(kernel::readFile(file, text, 3), 2);
  // The second read delivers only \"de\" and leaves the third byte alone, so the \"c\" of the
  // first read remains.
  EXPECT_STREQ(text, "dec");
  EXPECT_EQ(kernel::readFile(file, text, 3), 0);
  EXPECT_EQ(kernel::closeFile(file), 0);
  EXPECT_EQ(kernel::closeFile(file), kernel::kErrorBadHandle);

  std::filesystem::remove(path);
  EXPECT_EQ(kernel::openFile(path.c_str()), static_cast<int32_t>(0x80020002));
  EXPECT_EQ(kernel::getFileStatus(path.c_str(), &status), static_cast<int32_t>(0x80020002));
}

TEST(Print, CanBeCaptured) {
  const host::PrintCapture capture;
  libc::print("[%s] %d\n", "tag", 7);
  // Pads an empty string to 300 spaces, to show that long output is not cut short.
  libc::print("%300s", "");
  EXPECT_EQ(capture.text(), "[tag] 7\n" + std::string(300, ' '));
}

TEST(Modules, StayLoadedUntilTheLastUnload) {
  sysmodule::loadModule(178);
  sysmodule::loadModule(178);
  EXPECT_EQ(sysmodule::unloadModule(178), 0);
  EXPECT_TRUE(sysmodule::isModuleLoaded(178));
  EXPECT_EQ(sysmodule::unloadModule(178), 0);
  EXPECT_FALSE(sysmodule::isModuleLoaded(178));
  EXPECT_EQ(sysmodule::unloadModule(178), sysmodule::kErrorNotLoaded);
}

TEST(Objects, AreListedWhileRegistered) {
  uint32_t id = 0;
  // The variable serves twice, as the place for the new id and as the address that is registered.
  ASSERT_EQ(harlox::registerObject(&id, harlox::ObjectType::kJobManager, &id), 0);
  ASSERT_EQ(host::registeredObjects().size(), 1u);
  EXPECT_EQ(host::registeredObjects()[0].address, &id);
  EXPECT_EQ(harlox::unregisterObject(id), 0);
  EXPECT_EQ(harlox::unregisterObject(id), harlox::kErrorUnknownObject);
}

TEST(Profiler, RecordsOnlyWhileCaptured) {
  // Made before the capture exists, so it must not appear in the trace; only the end mark counts.
  zelt_cpu::markJob(1, 2, 3, zelt_cpu::JobMark::kBegin);
  const host::ProfilerCapture capture;
  zelt_cpu::markJob(1, 2, 3, zelt_cpu::JobMark::kEnd);
  ASSERT_EQ(capture.trace().jobMarks.size(), 1u);
  EXPECT_EQ(capture.trace().jobMarks[0].mark, zelt_cpu::JobMark::kEnd);
}

}  // namespace
}  // namespace qev
