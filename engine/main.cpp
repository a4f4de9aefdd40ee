// Program entry: one Quorvel application, set up, run until the user quits, torn down.
#include "engine/quorvel.h"
#include "platform/eventloop.h"
#include "platform/process.h"

int main() {
  // A signal during start-up ends the program as soon as its event loop starts.
  platform::catchEndSignals();
  Application::sInitializer initializer;
  initializer.title = "Quorvel";
  initializer.width = 1024;
  initializer.height = 768;
  initializer.frameRate = 60;
  initializer.minimumFrameRate = 20;
  initializer.maximumFrameRate = 240;
  int result;
  {
    // Destroyed before main returns: it writes the settings and tears everything down.
    Quorvel application(&initializer);
    application.setup();
    result = application.execute();
  }
  platform::setMainReturned();
  return result;
}
