// The social-network SDK the game reports app activations to. LocalSocial is the stand-in
// used on desktop and in tests: it only records what it was told in the log. A real SDK
// implements the same three calls.
#pragma once

namespace ink {

class Log;

class Social {
 public:
  virtual ~Social() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Initialize() = 0;
  virtual void ActivateApp() = 0;
};

class LocalSocial : public Social {
 public:
  explicit LocalSocial(Log& log) : log_(log) {}
  bool IsInitialized() const override { return initialized_; }
  void Initialize() override;
  void ActivateApp() override;
  int Activations() const { return activations_; }

 private:
  Log& log_;
  bool initialized_ = false;
  int activations_ = 0;
};

}  // namespace ink
