#pragma once

// The desktop around the program.
class Shell {
 public:
  virtual ~Shell() = default;

  // Hands a document to the program the desktop opens it with, without
  // waiting for it. False when there is no desktop to hand it to.
  virtual bool OpenDocument(const char* path) = 0;
};

Shell& SystemShell();
