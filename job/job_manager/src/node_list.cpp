#include "node_list.h"

#include <memory>

namespace qev::jobs {

void NodeList::init(JobNode* nodes) {
  nodes_ = nodes;
  ends_.store({});
}

void NodeList::push(NodeIndex first) {
  while (true) {
    const auto ends = ends_.load();
    TaggedWord<ListLink>& tailLink = nodes_[ends.tail].link;
    const auto link = tailLink.load();
    if (!ends_.isStill(ends)) {
      continue;  // the link may be that of a node which has left the list
    }

    if (ends.tail == kNoNode || link.unlinked) {
      // Empty, or its last node is on the way out: start a new list.
      if (ends_.compareExchange(ends, {.tail = first, .head = first})) {
        return;
      }
    } else if (link.next != kNoNode) {
      ends_.compareExchange(ends, {.tail = link.next, .head = ends.head});
    } else if (tailLink.compareExchange(link, {.next = first})) {
      // The nodes are in. If the tail cannot be moved, another thread has done it for us.
      ends_.compareExchange(ends, {.tail = first, .head = ends.head});
      return;
    }
  }
}

NodeList::HeadView NodeList::viewHead() const {
  while (true) {
    const auto ends = ends_.load();
    const JobNode& head = nodes_[ends.head];
    const HeadView view = {ends, head.link.load(), head.remaining.load()};
    if (ends_.isStill(ends)) {
      return view;
    }
  }
}

bool NodeList::tryRemoveHead(const HeadView& view) {
  const auto& ends = view.ends;
  if (ends.head != ends.tail) {
    return ends_.compareExchange(ends, {.tail = ends.tail, .head = view.link.next});
  }
  if (view.link.next != kNoNode) {
    // Move the lagging tail first, so that it never names a node which has left.
    ends_.compareExchange(ends, {.tail = view.link.next, .head = ends.head});
    return false;
  }

  // The only node. Pushers and takers both compete for its link, so exactly one of them wins.
  if (!nodes_[ends.head].link.compareExchange(view.link, {.unlinked = true})) {
    return false;
  }
  // If this fails, a pusher has started a new list. Either way the ends no longer name the node.
  ends_.compareExchange(ends, {});
  return true;
}

void NodePool::init(JobNode* nodes, uint32_t count) {
  NodeList::init(nodes);
  std::uninitialized_value_construct_n(nodes, count);
  nodes[kNoNode].link.storeKeepingTag({.unlinked = true});
  for (uint32_t index = 1; index < count; ++index) {
    push(static_cast<NodeIndex>(index));
  }
}

JobNode* NodePool::alloc() {
  while (true) {
    const HeadView view = viewHead();
    if (view.isEmpty()) {
      return nullptr;
    }
    if (tryRemoveHead(view)) {
      return &node(view.ends.head);
    }
  }
}

bool JobQueue::popInstance(JobNode** job, uint32_t* remaining) {
  while (true) {
    const HeadView view = viewHead();
    if (view.isEmpty()) {
      return false;
    }

    JobNode& head = node(view.ends.head);
    const uint32_t count = view.remaining.count;
    if (count > 1) {
      if (!head.remaining.compareExchange(view.remaining, {count - 1})) {
        continue;
      }
    } else {
      // The count never falls below 1 in the queue: the last instance goes with the node.
      if (!tryRemoveHead(view)) {
        continue;
      }
      head.remaining.store({0});
    }
    *job = &head;
    *remaining = count;
    return true;
  }
}

}  // namespace qev::jobs
