// The lock-free first-in first-out list behind the node pool and the job queues. Any number of
// threads push and take at once, and every step is one compare-exchange.

#pragma once

#include <cstdint>

#include "atomic_words.h"
#include "job_node.h"

namespace qev::jobs {

class NodeList {
 public:
  // Appends `first` and, in the same step, every node that is already linked behind it.
  void push(NodeIndex first);

  // Only a hint: another thread may change the answer at once.
  bool isEmpty() const { return ends_.load().head == kNoNode; }

 protected:
  // The head is the first element; there is no dummy before it. The tail may lag behind the last.
  struct Ends {
    NodeIndex tail = kNoNode;
    NodeIndex head = kNoNode;
  };

  // The ends, and the words of the head node as they were at the same moment.
  struct HeadView {
    TaggedWord<Ends>::Snapshot ends;
    TaggedWord<ListLink>::Snapshot link;
    TaggedWord<Remaining>::Snapshot remaining;

    bool isEmpty() const { return ends.head == kNoNode || link.unlinked; }
  };

  void init(JobNode* nodes);
  JobNode& node(NodeIndex index) const { return nodes_[index]; }
  HeadView viewHead() const;
  // False if the list has changed since `view`, and the caller must look again.
  bool tryRemoveHead(const HeadView& view);

 private:
  alignas(kCacheLineSize) TaggedWord<Ends> ends_;
  alignas(kCacheLineSize) JobNode* nodes_ = nullptr;
};

// The free nodes, shared by all sequences of a manager.
class NodePool : private NodeList {
 public:
  // Constructs `count` nodes at `nodes`, of which all but node 0 are free.
  void init(JobNode* nodes, uint32_t count);

  // Null if the pool is empty.
  JobNode* alloc();

  // Frees `first` and every node linked behind it.
  void free(NodeIndex first) { push(first); }
};

// The jobs that are ready to run at one priority.
class JobQueue : public NodeList {
 public:
  using NodeList::init;

  // Takes one instance of the first job, which leaves the queue with its last. `remaining` counts
  // the job's instances before this call. False if the queue is empty.
  bool popInstance(JobNode** job, uint32_t* remaining);
};

}  // namespace qev::jobs
