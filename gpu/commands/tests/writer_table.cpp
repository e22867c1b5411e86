/*
 * Walks recorded dwords packet by packet and compares them, their total length and any unmodelled
 * driver call with one table row. expectWritten uses packetLengths to show that the headers lead
 * exactly to the end.
 */
#include "writer_table.h"

#include <numeric>

#include "qev/host/gpu.h"

namespace qev::gpu::test {

std::vector<uint32_t> packetLengths(const std::vector<uint32_t>& dwords, bool computeQueue) {
  std::vector<uint32_t> lengths;
  for (size_t next = 0; next < dwords.size(); next += lengths.back()) {
    const uint32_t header = dwords[next];
    if (header == (computeQueue ? 0xFFFF1000 : 0x80000000)) {
      lengths.push_back(1);
    } else if ((header & 0xC00000FC) == 0xC0000000) {
      // The 14-bit count is two less than the packet's length: 0xC0016900 holds 1, so 3 dwords.
      lengths.push_back((header >> 16 & 0x3FFF) + 2);
    } else {
      ADD_FAILURE() << "dword " << next << " is no header";
      break;
    }
  }
  return lengths;
}

void expectWritten(const Expectation& expected, std::vector<uint32_t> written, bool computeQueue) {
  const std::vector<uint32_t> lengths = packetLengths(written, computeQueue);
  EXPECT_EQ(std::accumulate(lengths.begin(), lengths.end(), size_t{0}), written.size());
  EXPECT_EQ(written.size(), expected.length);
  // The full length is compared above; ofLength rows list only the first dwords, so the rest is
  // cut.
  written.resize(expected.dwords.size());
  EXPECT_EQ(written, expected.dwords);

  const std::vector<host::UnmodelledDriverCall> calls = host::takeUnmodelledDriverCalls();
  ASSERT_EQ(calls.size(), expected.driverCall != nullptr ? 1 : 0);
  if (expected.driverCall != nullptr) {
    EXPECT_EQ(calls[0].name, expected.driverCall);
    EXPECT_EQ(calls[0].arguments, expected.driverArguments);
  }
}

}  // namespace qev::gpu::test
