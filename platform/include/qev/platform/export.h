#pragma once

// Marks what a shared library exports. Everything else is hidden.
#define QEV_EXPORT __attribute__((visibility("default")))
