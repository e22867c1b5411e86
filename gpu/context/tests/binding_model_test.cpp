// Binds at random, and checks on the GPU that every draw and dispatch finds just what a plain map
// from slot to descriptor held when it was recorded.

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "qev/host/compute.h"
#include "test_context.h"

namespace qev::gpu {
namespace {

using enum ShaderStage;
using enum UsageType;

using Descriptor = std::array<uint32_t, 8>;
using Bound = std::map<uint32_t, Descriptor>;

constexpr std::array kStages = {kCompute, kPixel, kVertex, kGeometry, kExport, kHull, kLocal};

// One kind of descriptor: the usage type of a single one placed in registers, that of a pointer to
// a table of them, and the size of a table entry. Vertex buffers have no single form.
struct Kind {
  std::optional<UsageType> single;
  UsageType table;
  uint32_t dwords;
};

// Indexes kKinds, Model::Stage::kinds and RingShape::slotCounts, so all three must keep this
// order.
enum KindIndex : uint32_t { kResources, kRwResources, kSamplers, kVertexBuffers, kConstants };

constexpr std::array<Kind, 5> kKinds = {{{kResource, kResourceTable, 8},
                                         {kRwResource, kRwResourceTable, 8},
                                         {kSampler, kSamplerTable, 4},
                                         {std::nullopt, kVertexBufferTable, 4},
                                         {kConstantBuffer, kConstantBufferTable, 4}}};

// Every shader here keeps the pointer to its extended table in the last two registers.
constexpr uint32_t kExtendedPointer = 14;

// Dwords that a shader expects in its user data, or in a table that its user data points at.
struct Probe {
  // Follows the slot as a shader would: to its register or its place in the extended table, and
  // then, for a table, through the pointer found there. The memory behind the pointers must still
  // be intact when the GPU reaches the draw.
  bool holds(std::span<const uint32_t> userData) const {
    const uint32_t* found = userData.data() + slot.startRegister;
    // Register numbers from 16 up count dwords of the extended table, so register 20 is its dword
    // 4.
    if (slot.startRegister >= 16) {
      found = dwordsAt(userData[kExtendedPointer], userData[kExtendedPointer + 1]) +
              (slot.startRegister - 16);
    }
    if (tableDword) {
      found = dwordsAt(found[0], found[1]) + *tableDword;
    }
    return std::equal(found, found + dwords, expected.begin());
  }

  ShaderStage stage;
  InputUsageSlot slot;
  std::optional<uint32_t> tableDword;
  uint32_t dwords;
  Descriptor expected;
};

struct Model {
  struct Stage {
    Slots slots;
    std::array<Bound, kKinds.size()> kinds;
    std::array<uint32_t, 3> words = {};
    // changeValue sets the first two dwords. The slots from pickSlots read three, so the third is
    // expected to stay zero.
    Descriptor values = {};
  };

  // Adds a probe for each range of dwords that the slot lets a shader read. A table gives one for
  // each bound entry, so its unbound entries go unchecked. A single slot is checked even when
  // unbound, and must then read as zeros.
  void addProbes(std::vector<Probe>& probes, ShaderStage stage, InputUsageSlot slot) const {
    const Stage& state = stages[stage];
    const auto type = static_cast<UsageType>(slot.usageType);
    const auto addTable = [&](const Bound& table, uint32_t dwords) {
      for (const auto& [index, descriptor] : table) {
        probes.push_back({stage, slot, index * dwords, dwords, descriptor});
      }
    };
    for (size_t kind = 0; kind < kKinds.size(); ++kind) {
      const Bound& bound = state.kinds[kind];
      if (type == kKinds[kind].table) {
        addTable(bound, kKinds[kind].dwords);
      } else if (type == kKinds[kind].single) {
        const Descriptor expected =
            bound.contains(slot.apiSlot) ? bound.at(slot.apiSlot) : Descriptor{};
        probes.push_back({stage, slot, std::nullopt, slot.flags != 0 ? 8u : 4u, expected});
      }
    }
    if (type == kSharedTable || type == kGlobalTable) {
      addTable(type == kSharedTable ? shared : global, 4);
    } else if (type >= kUserWord && type <= kUserPairB) {
      probes.push_back({stage, slot, std::nullopt, 1, {state.words[slot.usageType - 6]}});
    } else if (type == kUserDataValues) {
      probes.push_back({stage, slot, std::nullopt, slot.flags + 1u, state.values});
    }
  }

  PerStage<Stage> stages;
  Bound shared;
  Bound global;
};

// slotCounts holds the packed counts, from the low byte up, each rounded up to a multiple of 8:
// 0x09010A11 has 17, 10, 1 and 9, which give 24, 16, 8 and 16. The fifth count, 20 constant
// buffers, is not packed.
struct RingShape {
  const char* name;
  uint32_t ringEntries;
  uint32_t packedSlotCounts;
  std::array<uint32_t, kKinds.size()> slotCounts;
};

// Recording appends a list of probes to expected_ for each draw or dispatch. The host's callbacks
// take the lists in the same order, with checked_ as their position. Whatever binds something must
// change the engine and the model alike.
class RandomBinding : public testing::TestWithParam<RingShape> {
 protected:
  static constexpr uint32_t kFrames = 3;
  static constexpr uint32_t kDrawsPerFrame = 250;
  static constexpr uint32_t kBufferBytes = 1 << 20;
  static constexpr uint32_t kGuardBytes = 64 * 1024;
  static constexpr std::byte kGarbage{0xA5};

  uint32_t below(uint32_t limit) { return random_() % limit; }

  // Mostly among the first few, so that slots are often rewritten and read.
  uint32_t pickSlot(uint32_t kind) {
    const uint32_t count = GetParam().slotCounts[kind];
    return below(below(6) == 0 ? count : std::min(count, 7u));
  }

  // Returns the slot, still without its register, and how many registers it takes.
  std::pair<InputUsageSlot, uint32_t> pickUsage(ShaderStage stage) {
    const uint32_t kind = below(kKinds.size());
    const bool sharesBuffers = stage == kVertex || stage == kGeometry;
    switch (below(8)) {
      case 0:
        return {use(static_cast<UsageType>(6 + below(3)), 0), 1};
      case 1:
        return {use(sharesBuffers && below(4) != 0 ? kSharedTable : kGlobalTable, 0), 2};
      case 2:
      case 3:
        if (kKinds[kind].single) {
          // Half the time an 8-dword descriptor is read whole, into eight registers; otherwise
          // just its first four dwords are.
          const bool wide = kKinds[kind].dwords == 8 && below(2) == 0;
          return {use(*kKinds[kind].single, 0, pickSlot(kind), wide), wide ? 8 : 4};
        }
        [[fallthrough]];
      default:
        return {use(kKinds[kind].table, 0), 2};
    }
  }

  // Tries one to six usages besides the extended table pointer and, one time in four, three user
  // data values. direct counts registers from 0 up to the pointer and extended counts on from 16,
  // so slots do not overlap.
  Slots pickSlots(ShaderStage stage) {
    Slots slots = {use(kExtendedTable, kExtendedPointer)};
    uint32_t direct = 0;
    uint32_t extended = 16;
    if (below(4) == 0) {
      slots.push_back(use(kUserDataValues, 0, 0, 2));
      direct = 3;
    }
    for (uint32_t count = 1 + below(6); count > 0; --count) {
      auto [slot, registers] = pickUsage(stage);
      // Usage types above 18 appear at most once in a shader. A repeat is dropped, so there may be
      // fewer slots than tries.
      const auto isSameTable = [type = slot.usageType](const InputUsageSlot& other) {
        return type > 18 && other.usageType == type;
      };
      if (std::ranges::none_of(slots, isSameTable)) {
        // What does not fit below the pointer goes to the extended table: with 11 registers taken,
        // 4 more would reach 15, past 14.
        uint32_t& next =
            below(2) == 0 && direct + registers <= kExtendedPointer ? direct : extended;
        slot.startRegister = next;
        next += registers;
        slots.push_back(slot);
      }
    }
    // The engine must cope with any order, even with the pointer to the extended table listed
    // after slots that lie in that table.
    std::shuffle(slots.begin(), slots.end(), random_);
    return slots;
  }

  // The engine is given a plain pointer to the header, so shaders_ keeps each shader alive as long
  // as the fixture.
  template <typename Header>
  Header* keep(const Slots& slots) {
    const auto shader = std::make_shared<TestShader<Header>>(slots);
    shaders_.push_back(shader);
    return &shader->header;
  }

  void changeShader(ShaderStage stage) {
    const Slots& slots = model_.stages[stage].slots = pickSlots(stage);
    ResourceLayout* layout = &engine_.layouts[stage];
    ConstantUpdateEngine::applyShaderResourceTable(layout, slots.data(), slots.size());
    if (stage == kCompute) {
      auto* cs = keep<CsStageHeader>(slots);
      // Borrows the host program's registers, so that a dispatch calls the callback of
      // computeProgram_, which checks the user data.
      std::memcpy(&cs->registers, computeProgram_.registers(), sizeof(cs->registers));
      engine_.setComputeShader(cs, layout);
      return;
    }

    // The software GPU cannot set up all of these stages and need not run any, so the setups go.
    uint32_t* const cursor = context_.cursor;
    if (stage == kPixel) {
      engine_.setPixelShader(keep<PsStageHeader>(slots), layout);
    } else if (stage == kVertex) {
      engine_.setVertexShader(keep<VsStageHeader>(slots), 0, nullptr, layout);
    } else if (stage == kGeometry) {
      engine_.setGsShader(keep<GsStageHeader>(slots), layout);
      // The nested call rewinds the cursor to the end of the geometry setup, and the outer call
      // then rewinds it to the start, so both setups are dropped.
      changeShader(kVertex);
    } else if (stage == kExport) {
      engine_.setEsShader(keep<EsStageHeader>(slots), 0, 0, nullptr, layout);
    } else if (stage == kHull) {
      engine_.setHsShader(keep<HsStageHeader>(slots), 0, layout);
    } else {
      engine_.setLsShader(keep<LsStageHeader>(slots), 0, nullptr, layout);
    }
    context_.cursor = cursor;
  }

  // Makes new descriptors for a run of slots, or unbinds it and returns null.
  template <typename Type>
  const Type* rebind(Bound& bound, uint32_t start, uint32_t count, std::vector<Type>& storage) {
    const bool unbinds = below(3) == 0;
    for (uint32_t slot = start; slot < start + count; ++slot) {
      // Erasing makes the new entry start from zeros. Otherwise a 4-dword buffer would keep the
      // upper half of an 8-dword texture that was there.
      bound.erase(slot);
      if (!unbinds) {
        // Steps of 8 give each descriptor numbers of its own, so a stale or misplaced one does not
        // match what a probe expects.
        storage.push_back(numbered<Type>(nextNumber_ += 8));
        std::ranges::copy(storage.back().words, bound[slot].begin());
      }
    }
    // Taken after the loop because push_back can move the elements. The caller owns storage, so
    // the pointer lasts through the engine call.
    return unbinds ? nullptr : storage.data();
  }

  template <typename Type>
  void changeSlots(ShaderStage stage, KindIndex kind,
                   void (ConstantUpdateEngine::*set)(ShaderStage, uint32_t, uint32_t,
                                                     const Type*)) {
    const uint32_t start = pickSlot(kind);
    const uint32_t room = GetParam().slotCounts[kind] - start;
    // Usually one slot, else a run of any length from 0 to the end of the kind, so empty calls
    // occur too.
    const uint32_t count = below(4) == 0 ? below(room + 1) : 1;
    std::vector<Type> storage;
    (engine_.*set)(stage, start, count,
                   rebind(model_.stages[stage].kinds[kind], start, count, storage));
  }

  void changeDescriptors(ShaderStage stage) {
    using Engine = ConstantUpdateEngine;
    switch (below(8)) {
      case 0:
        return changeSlots(stage, kResources, &Engine::setTextures);
      case 1:
        return changeSlots(stage, kResources, &Engine::setBuffers);
      case 2:
        return changeSlots(stage, kRwResources, &Engine::setRwTextures);
      case 3:
        return changeSlots(stage, kRwResources, &Engine::setRwBuffers);
      case 4:
        return changeSlots(stage, kSamplers, &Engine::setSamplers);
      case 5:
        return changeSlots(stage, kConstants, &Engine::setConstantBuffers);
      default:
        return changeSlots(stage, kVertexBuffers, &Engine::setVertexBuffers);
    }
  }

  void changeValue(ShaderStage stage) {
    Model::Stage& state = model_.stages[stage];
    const uint32_t high = below(0x10000);
    const uint32_t low = below(0x10000);
    switch (below(4)) {
      case 0:
        // high masks the bits to keep and low gives those to set: 0x00FF with high 0x000F and low
        // 0x0100 becomes 0x010F.
        state.words[0] = (state.words[0] & high) | low;
        return engine_.updateStageUserWord(stage, high, low);
      case 1:
        state.words[1] = high * 0x10000 + low;
        return engine_.setStageUserPairA(stage, high, low);
      case 2:
        state.words[2] = high * 0x10000 + low;
        return engine_.setStageUserPairB(stage, high, low);
      default:
        state.values[0] = high;
        state.values[1] = low;
        return engine_.setUserDataValues(stage, state.values.data(), 2);
    }
  }

  void changeSomething() {
    const ShaderStage stage = kStages[below(kStages.size())];
    // Of 100 choices, 3 change a shader, 5 a value, 4 the shared buffers and 1 a global
    // descriptor, 1 relocates payloads, and 86 change descriptors of the stage.
    const uint32_t choice = below(100);
    std::vector<Buffer> storage;
    if (choice < 3) {
      changeShader(stage);
    } else if (choice < 8) {
      changeValue(stage);
    } else if (choice < 12) {
      const uint32_t start = below(4);
      const uint32_t count = 1 + below(4 - start);
      engine_.setSharedBuffers(start, count, rebind(model_.shared, start, count, storage));
    } else if (choice < 13) {
      const uint32_t index = below(12);
      const auto buffer = numbered<Buffer>(nextNumber_ += 8);
      std::ranges::copy(buffer.words, model_.global[index].begin());
      engine_.setGlobalDescriptor(index, &buffer);
    } else if (choice < 14) {
      const ConstantCommandBuffer& constants = context_.constantBuffer;
      // The limit may be anywhere in what is written so far, both ends included. The model stays
      // as it is, since no draw may notice a relocation.
      engine_.relocateAllPayloads(constants.begin + below(constants.cursor - constants.begin + 1));
    } else {
      changeDescriptors(stage);
    }
  }

  void drawOrDispatch() {
    const bool dispatches = below(5) == 0;
    std::vector<Probe>& probes = expected_.emplace_back();
    for (const ShaderStage stage : kStages) {
      for (const InputUsageSlot& slot : model_.stages[stage].slots) {
        if ((stage == kCompute) == dispatches) {
          model_.addProbes(probes, stage, slot);
        }
      }
    }
    if (dispatches) {
      engine_.preDispatch();
      context_.dispatch(1, 1, 1);
      engine_.postDispatch();
    } else {
      engine_.preDraw();
      context_.drawIndex(3, 0, 0);
      engine_.postDraw();
    }
  }

  // Each frame has its own command memory, so that all can be in flight together on the one heap.
  void recordFrame(std::byte* memory) {
    context_.initCommandBuffers(memory, kBufferBytes, memory + kBufferBytes, kBufferBytes);
    context_.reset();
    engine_.activeStages = 0xAD;
    // Follows what a reset forgets. The global descriptors, user words and user data values are
    // left in the model, so draws of the next frame are expected to find them still.
    model_.shared = {};
    for (const ShaderStage stage : kStages) {
      model_.stages[stage].kinds = {};
      changeShader(stage);
    }
    for (uint32_t draw = 0; draw < kDrawsPerFrame; ++draw) {
      for (uint32_t changes = below(24); changes > 0; --changes) {
        changeSomething();
      }
      drawOrDispatch();
    }
    ASSERT_EQ(context_.submit(), 0);
  }

  // Runs on the GPU's thread.
  template <typename UserDataOf>
  void checkNext(UserDataOf userDataOf) {
    for (const Probe& probe : expected_.at(checked_)) {
      // After a failure the remaining probes are skipped, but checked_ still advances, so the
      // count at the end of the test stays meaningful.
      if (!HasFailure() && !probe.holds(userDataOf(probe.stage))) {
        ADD_FAILURE() << "draw " << checked_ << ", stage " << static_cast<int>(probe.stage)
                      << ", usage type " << +probe.slot.usageType << " in register "
                      << +probe.slot.startRegister << ", dword " << probe.tableDword.value_or(0);
      }
    }
    ++checked_;
  }

  std::mt19937 random_{GetParam().ringEntries};
  uint32_t nextNumber_ = 0;
  GraphicsContext context_{};
  ConstantUpdateEngine& engine_ = context_.engine;
  Model model_;
  std::vector<std::shared_ptr<void>> shaders_;
  std::deque<std::vector<Probe>> expected_;
  size_t checked_ = 0;

  // Declared after the members that its callback uses, so they are built before it and destroyed
  // after it. The span begins at the stage's first user data register, since Probe::holds counts
  // registers from 0.
  const host::DrawObserver observer_{[this](std::span<const uint32_t> registers) {
    checkNext([&](ShaderStage stage) { return registers.subspan(getUserDataRegister(stage, 0)); });
  }};
  const host::ComputeProgram computeProgram_{[this](const host::DispatchArguments& dispatch) {
    checkNext([&](ShaderStage) { return std::span(dispatch.userData); });
  }};
};

TEST_P(RandomBinding, EachDrawSeesWhatWasBoundForIt) {
  const uint32_t heapBytes =
      ConstantUpdateEngine::computeRingSize(GetParam().ringEntries, GetParam().packedSlotCounts);
  const host::GpuMemory heap(heapBytes + kGuardBytes);
  const host::GpuMemory commands(kFrames * 2 * kBufferBytes);
  const host::GpuMemory globalTable(12 * sizeof(Buffer));
  // A write past heapBytes would change the guard, and a read of memory that nobody wrote gives
  // 0xA5A5A5A5, which no probe expects.
  std::fill_n(heap.data(), heap.size(), kGarbage);
  std::fill_n(commands.data(), commands.size(), kGarbage);
  context_.initWithRingLayout(heap.data(), GetParam().ringEntries, GetParam().packedSlotCounts,
                              nullptr, 0, nullptr, 0);
  engine_.setGlobalResourceTableAddress(gpuAddress(globalTable.data()));
  engine_.prefetchShaders = false;
  {
    // Holds the GPU back until all frames are submitted, so expected_ is complete before the GPU's
    // thread reads it, and the frames share the ring while in flight.
    const host::GpuPause pause;
    for (uint32_t frame = 0; frame < kFrames; ++frame) {
      recordFrame(commands.data() + frame * 2 * kBufferBytes);
    }
  }

  ASSERT_TRUE(host::waitUntilGpuIdle());
  // Catches draws that did not run, whose probes would otherwise go unchecked without a failure.
  EXPECT_EQ(checked_, kFrames * kDrawsPerFrame);
  EXPECT_EQ(std::count(heap.data() + heapBytes, heap.data() + heap.size(), kGarbage), kGuardBytes);
  EXPECT_THAT(host::takeGpuFaults(), testing::IsEmpty());
  host::takeUnmodelledDriverCalls();
}

// Rings of 4 to 16 entries are short against 750 draws, so entries are reused often. Lengths of 5
// and 9 cover wrapping at sizes that are not powers of two.
INSTANTIATE_TEST_SUITE_P(
    Rings, RandomBinding,
    testing::Values(RingShape{"Smallest", 4, 0x20101080, {128, 16, 16, 32, 20}},
                    RingShape{"Usual", 16, 0x20101080, {128, 16, 16, 32, 20}},
                    RingShape{"FewerSlots", 5, 0x09010A11, {24, 16, 8, 16, 20}},
                    RingShape{"FewestSlots", 9, 0x01010101, {8, 8, 8, 8, 20}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qev::gpu
