#include "physics/rigid/body.h"
#include "physics/rigid/report.h"

// A body is asleep only once a space has put its group to sleep; waking undoes that.

void rbBodyWake(rbBody* body) {
  if (rbBodyIsRogue(body)) return;
  body->node.idleTime = 0.0;
  rbComponentActivate(body->node.root);
}

void rbComponentActivate(rbBody* root) {
  if (!root || !rbBodyIsAsleep(root)) return;
  rbAssertHard(!rbBodyIsRogue(root), "Internal Error: ComponentActivate() called on a rogue body.");
  rbBody* body = root;
  while (body) {
    rbBody* next = body->node.next;
    body->node = rbComponentNode{nullptr, nullptr, 0.0};
    body = next;
  }
}
