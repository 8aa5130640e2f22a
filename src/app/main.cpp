// Runs Form1 until it is unloaded, or until something fails.
#include <cstdlib>
#include <exception>
#include <memory>

#include "app/form1.h"
#include "platform/window_system.h"

int main() {
  using namespace velunar;

  // Outlives the form, so that a failure is reported with the window still on the screen but no
  // handler left to run.
  std::unique_ptr<platform::WindowSystem> system;
  try {
    system = platform::Connect();
    app::Form1 form(*system);
    form.Load();
    while (form.Loaded()) {
      form.HandleNextEvent();
    }
    return EXIT_SUCCESS;
  } catch (const std::exception& failure) {
    platform::ReportFailure(app::kTitle, failure.what());
    return EXIT_FAILURE;
  }
}
