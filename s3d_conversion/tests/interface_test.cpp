// The exported functions' checks, states and dealings with the driver.

#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <string>

#include "conversion_test.h"
#include "qev/host/faults.h"
#include "surfaces.h"

namespace qev::s3d::test {
namespace {

using gpu::RenderTarget;
using testing::ElementsAre;
using testing::FieldsAre;

// The driver call at which the tests below inject an error, hold a thread or count submissions.
constexpr const char* kSubmit = "gpu_driver::driverSubmitCommandBuffers";

TEST(Query, ReportsFixedSizes) {
  QevS3dConversionMemorySize sizes;
  // Filled with ones first, so that a field the query leaves unwritten, even the one expected to
  // be 0, shows up.
  std::memset(&sizes, 0xFF, sizeof(sizes));
  EXPECT_EQ(qevS3dConversionQueryMemory(&sizes), 0u);
  EXPECT_THAT(sizes, FieldsAre(0, 706'264, 768, 1712));
  EXPECT_EQ(qevS3dConversionQueryMemory(nullptr), 0x80B40001);
}

TEST(Create, ChecksEachAddressBeforeItsSizeAndTheHandleLast) {
  const CallerMemory memory = CallerMemory::forInstance();
  void* const cpu = memory.record().cpuMemory;
  void* const gpu = memory.record().gpuMemory;
  // Most records here have two faults, and the expected code tells which is seen first. A null CPU
  // address beats its size of 767, and that size beats a null GPU address. The handle pointer is
  // null throughout, yet 0x80B40004 appears just for the last record, whose memory is good.
  const std::pair<QevS3dConversionMemory, uint32_t> cases[] = {
      {{nullptr, 767, gpu, 1712}, 0x80B40005}, {{cpu, 767, nullptr, 1712}, 0x80B40003},
      {{cpu, 768, nullptr, 1711}, 0x80B40005}, {{cpu, 768, gpu, 1711}, 0x80B40003},
      {{cpu, 768, gpu, 1712}, 0x80B40004},
  };
  EXPECT_EQ(qevS3dConversionCreate(nullptr, nullptr), 0x80B40002);
  for (const auto& [record, error] : cases) {
    EXPECT_EQ(qevS3dConversionCreate(&record, nullptr), error);
  }

  // Sizes whose low 32 bits alone would be too small.
  const QevS3dConversionMemory huge = {cpu, 1ull << 32, gpu, (1ull << 32) + 176};
  // Cut to 32 bits, the sizes would be 0 and 176. The memory behind the record has the ordinary
  // size; only the claim is large.
  QevS3dConversionHandle handle = 0;
  EXPECT_EQ(qevS3dConversionCreate(&huge, &handle), 0u);
  // The handle is the address of the GPU region itself, which the tests of foreign and stale
  // handles build on.
  EXPECT_EQ(handle, reinterpret_cast<uintptr_t>(gpu));
}

TEST_F(ConversionTest, RegistersItsProgramsAndLeavesThemRegistered) {
  // Destroyed before the owners are read, so what is found below has outlived the instance.
  ASSERT_EQ(qevS3dConversionDestroy(handle_), 0u);
  // The renderer's share starts 8 bytes behind a multiple of 256.
  const std::byte* const first = static_cast<std::byte*>(instance_.record().gpuMemory) + 176 + 248;
  const host::GpuResourceOwner owner = host::registeredGpuOwners().back();
  EXPECT_EQ(owner.name, "QevS3dConversion");
  EXPECT_EQ(owner.kind, 1u);
  // The first program's 188 bytes are padded to 256, where the second starts. The fetch routine
  // follows that one directly: 256 + 604 = 860.
  EXPECT_THAT(owner.resources,
              ElementsAre(FieldsAre("QevS3dConversionVShader", first, 188, 1),
                          FieldsAre("QevS3dConversionFrShader", first + 256, 604, 1),
                          FieldsAre("QevS3dConversionFtShader", first + 860, 40, 2)));
}

// The arguments of one valid conversion, for a test to spoil.
struct Call {
  // Both eyes get their own copy of the target's descriptor, so one can be spoiled without the
  // other.
  Call(QevS3dConversionHandle instance, const CallerMemory& memory, const Target& target)
      : handle(instance),
        work(memory.record()),
        leftTarget(target.descriptor()),
        rightTarget(target.descriptor()) {}
  // The pointers below refer to this object's own members, so a copy would pass on the records of
  // the original. validCall can still return a Call, because its braces build the result in place.
  Call(const Call&) = delete;

  uint32_t operator()() const {
    return qevS3dConversionConvert(handle, workPointer, inputPointer, paramPointer, leftPointer,
                                   rightPointer);
  }

  QevS3dConversionHandle handle;
  QevS3dConversionMemory work;
  QevS3dConversionInput input = {0x10000, kFormatR8G8B8A8, /*linear general*/ 31, 240, 180, 2048};
  QevS3dConversionParam param = {kModeCustom, 40, 1, 1, 1, 1, 1, 1};
  RenderTarget leftTarget;
  RenderTarget rightTarget;
  QevS3dConversionOutput left = {&leftTarget, 8, 8, 16, 16};
  QevS3dConversionOutput right = {&rightTarget, 8, 8, 16, 16};

  // Separate from the records so that a test can null a pointer and still change the record it
  // pointed to.
  const QevS3dConversionMemory* workPointer = &work;
  const QevS3dConversionInput* inputPointer = &input;
  const QevS3dConversionParam* paramPointer = &param;
  const QevS3dConversionOutput* leftPointer = &left;
  const QevS3dConversionOutput* rightPointer = &right;
};

// No call of these tests reaches the GPU: one that passes its checks returns kRefusal.
class Convert : public ConversionTest {
 protected:
  static constexpr uint32_t kRefusal = 0x80D11234;

  Call validCall() const { return {handle_, work_, target_}; }

  const Target target_;
  // Fails the submission for as long as the fixture lives. Getting kRefusal back therefore means
  // two things: the arguments passed, and the driver's code came through unchanged.
  const host::CallFault refusal_{kSubmit, static_cast<int32_t>(kRefusal), host::kEveryCall};
};

TEST_F(Convert, ChecksInOrder) {
  struct Fault {
    uint32_t error;
    void (*spoil)(Call&);
  };
  // Listed in the order in which the library must look: work memory, handle, input, parameters,
  // then the left and the right output. The spoilers change members directly instead of going
  // through the pointers, so they still work after a later entry has nulled those.
  const Fault faults[] = {
      {0x80B40019, [](Call& c) { c.workPointer = nullptr; }},
      {0x80B4001B, [](Call& c) { c.work.gpuMemory = nullptr; }},
      {0x80B4001A, [](Call& c) { c.work.gpuSize -= 1; }},
      {0x80B4000A, [](Call& c) { c.handle = 0; }},
      {0x80B4000B, [](Call& c) { c.handle += 8; }},
      {0x80B4000C, [](Call& c) { c.inputPointer = nullptr; }},
      {0x80B4000D, [](Call& c) { c.input.tileMode = 32; }},
      {0x80B4000E, [](Call& c) { c.paramPointer = nullptr; }},
      {0x80B4000F, [](Call& c) { c.param.mode = 0; }},
      {0x80B40010, [](Call& c) { c.leftPointer = c.rightPointer = nullptr; }},
      {0x80B40014, [](Call& c) { c.left.renderTarget = nullptr; }},
      {0x80B40015, [](Call& c) { c.leftTarget.setDataFormat({kFormatR5G6B5}); }},
      {0x80B40012, [](Call& c) { c.left.left = c.left.right; }},
      {0x80B40016, [](Call& c) { c.right.renderTarget = nullptr; }},
      {0x80B40017, [](Call& c) { c.rightTarget.setDataFormat({kFormatR5G6B5}); }},
      {0x80B40013, [](Call& c) { c.right.top = c.right.bottom; }},
  };
  // From the last check backwards, each fault joins all the later ones and must win.
  Call call = validCall();
  for (auto fault = std::rbegin(faults); fault != std::rend(faults); ++fault) {
    fault->spoil(call);
    EXPECT_EQ(call(), fault->error);
  }
  // None of the spoiled calls got as far as the driver. The unspoiled one below does, which shows
  // that the errors came from the faults and not from the starting values.
  EXPECT_FALSE(refusal_.fired());
  EXPECT_EQ(validCall()(), kRefusal);
}

TEST_F(Convert, HoldsEachFieldToItsRange) {
  struct Field {
    const char* name;
    void (*set)(Call&, double);
    std::vector<double> accepted;
    std::vector<double> refused;
    uint32_t error;
  };
// Yields the field's name and a setter that converts to the field's own type. A double carries the
// 40-bit addresses exactly, so one value type is enough for the table.
#define FIELD(member) \
#member, [](Call & c, double v) { c.member = static_cast<decltype(c.member)>(v); }
  // Several refused values would look valid if high bits were dropped: address 0x100'0001'0000
  // would become 0x10000, and pitch 16384 + 256 would become 256. Address 0x10080 is not a
  // multiple of 256. left.right is tried at 8 and 7 because left.left is 8, giving an empty and a
  // reversed rectangle. The target's width and height are packed into descriptor words, so they
  // need setters of their own.
  const Field fields[] = {
      {FIELD(input.address), {0x100, 0xFF'FFFF'FF00}, {0, 0x10080, 0x100'0001'0000}, 0x80B4000D},
      {FIELD(input.dataFormat), {0x32E013}, {0xFAC70C, 0xFAC90A, 0}, 0x80B4000D},
      {FIELD(input.width), {240, 1920}, {239, 1921}, 0x80B4000D},
      {FIELD(input.height), {180, 1080}, {179, 1081}, 0x80B4000D},
      {FIELD(input.pitch), {240, 241, 16384}, {0, 239, 16385, 16384 + 256}, 0x80B4000D},
      {FIELD(param.mode), {1, 4, 255}, {0, 5, 254, 256}, 0x80B4000F},
      {FIELD(param.screenSizeInch), {10, 1000}, {9.99, 1000.01, NAN}, 0x80B4000F},
      {FIELD(param.customScale), {0, 5}, {-0.01, 5.01, NAN}, 0x80B4000F},
      {FIELD(param.customAngle), {0, 20}, {-0.01, 20.01, NAN}, 0x80B4000F},
      {FIELD(param.customGain), {0, 5}, {-0.01, 5.01, NAN}, 0x80B4000F},
      {FIELD(param.customGammaReduction), {0, 5}, {-0.01, 5.01, NAN}, 0x80B4000F},
      {FIELD(param.customShift), {-5, 5}, {-5.01, 5.01, NAN}, 0x80B4000F},
      {FIELD(param.customMarginPixels), {0, 240}, {241, UINT32_MAX}, 0x80B4000F},
      {FIELD(left.right), {9, 1920}, {8, 7, 1921}, 0x80B40012},
      {FIELD(left.bottom), {9, 1080}, {8, 7, 1081}, 0x80B40012},
      {"target width",
       [](Call& c, double v) { RenderTarget::Width::set(c.leftTarget.words, v); },
       {240, 1920},
       {239, 1921},
       0x80B40015},
      {"target height",
       [](Call& c, double v) { RenderTarget::Height::set(c.leftTarget.words, v); },
       {180, 1080},
       {179, 1081},
       0x80B40015},
  };
#undef FIELD
  for (const Field& field : fields) {
    const auto expectStatus = [&](const std::vector<double>& values, uint32_t status) {
      for (const double value : values) {
        // A fresh call for each value, so that one field at a time departs from the valid
        // arguments.
        Call call = validCall();
        field.set(call, value);
        EXPECT_EQ(call(), status) << field.name << " = " << value;
      }
    };
    expectStatus(field.accepted, kRefusal);
    expectStatus(field.refused, field.error);
  }
}

TEST_F(Convert, RefusesAPitchOrAnAddressThatTheTileModeCannotHave) {
  Call call = validCall();
  call.input.tileMode = static_cast<uint32_t>(gpu::TileMode::kThin2d);
  EXPECT_EQ(call(), kRefusal);
  // 2056 is refused for this tile mode, though linear general takes even a pitch of 241.
  call.input.pitch = 2048 + 8;
  EXPECT_EQ(call(), 0x80B4000D);
  call.input.pitch = 2048;
  // 0x10800 is still a multiple of 256, so alignment to 256 bytes alone would let it pass.
  call.input.address += 0x800;  // a bit that the descriptor keeps for its bank swizzle
  EXPECT_EQ(call(), 0x80B4000D);
}

TEST_F(Convert, IgnoresTheCustomFieldsOfAPreset) {
  Call call = validCall();
  // In custom mode each of these six values would be refused.
  call.param = {kModePreset4, 40, NAN, -1, 6, NAN, NAN, 1000};
  EXPECT_EQ(call(), kRefusal);
}

TEST_F(Convert, ExcludesOtherCallsOnTheInstanceWhileItRuns) {
  host::CallHold hold(kSubmit);
  auto held = std::async(std::launch::async, [&] { return validCall()(); });
  // Without this wait the call below could reach the instance first, and the held one would be
  // turned away instead.
  EXPECT_TRUE(hold.waitUntilReached());
  EXPECT_EQ(validCall()(), 0x80B40018);
  EXPECT_EQ(qevS3dConversionDestroy(handle_), 0x80B40008);
  // The bad rectangle is reported although the instance is busy: arguments are checked before the
  // instance is claimed.
  Call invalid = validCall();
  invalid.right.right = 0;
  EXPECT_EQ(invalid(), 0x80B40013);

  hold.release();
  // The driver's error must also free the instance, or the next conversion and the destroy would
  // be refused as busy.
  EXPECT_EQ(held.get(), kRefusal);
  EXPECT_EQ(validCall()(), kRefusal);
  EXPECT_EQ(qevS3dConversionDestroy(handle_), 0u);
}

TEST_F(Convert, AHandleIsGoodFromCreateToDestroyAndOnlyAtItsAddress) {
  // A byte-for-byte copy of the instance's 176 bytes, aligned to 8, is still no instance: the
  // handle holds only for the address at which it was created.
  alignas(8) std::array<std::byte, 176> copy;
  std::memcpy(copy.data(), instance_.record().gpuMemory, copy.size());
  EXPECT_EQ(qevS3dConversionDestroy(reinterpret_cast<uintptr_t>(copy.data())), 0x80B40007);
  EXPECT_EQ(qevS3dConversionDestroy(0), 0x80B40006);

  EXPECT_EQ(qevS3dConversionDestroy(handle_), 0u);
  EXPECT_EQ(qevS3dConversionDestroy(handle_), 0x80B40007);
  EXPECT_EQ(validCall()(), 0x80B4000B);

  // The first round creates over the instance destroyed above, the second over the one that the
  // first round has just made.
  for (const char* over : {"a destroyed instance", "a live one"}) {
    EXPECT_EQ(qevS3dConversionCreate(&instance_.record(), &handle_), 0u) << over;
    EXPECT_EQ(validCall()(), kRefusal) << over;
  }
}

TEST_F(ConversionTest, SubmitsOneDrawBufferFromTheWorkMemory) {
  const InputPicture picture({}, [](int, int) { return Color{}; });
  const Target target;
  // Both eyes draw into the same small rectangle, as the pixels do not matter here. The two draws
  // must share one submission.
  const QevS3dConversionOutput output = target.output({0, 0, 8, 8});
  // The wildcard also catches other submit functions of the driver, so a second route to the GPU
  // would lengthen the list.
  const host::CallLog submissions("gpu_driver::driverSubmit*");
  convertAndWait(picture.input(), preset(1), &output, &output);

  // The draw buffer lies before the constant buffer, both 8192 bytes at the end of the work
  // memory: 706'264 - 2 * 8192 = 689'880.
  const uint64_t drawBuffer = reinterpret_cast<uintptr_t>(work_.record().gpuMemory) + 689'880;
  EXPECT_THAT(submissions.calls(), ElementsAre(kSubmit));
  EXPECT_THAT(host::lastGpuSubmission().drawBuffers,
              ElementsAre(FieldsAre(drawBuffer, testing::Le(8192 / 2))));
  // The shaders read no table from the engine's heap, so there is no constant buffer to submit.
  EXPECT_THAT(host::lastGpuSubmission().constantBuffers, testing::IsEmpty());
}

}  // namespace
}  // namespace qev::s3d::test
