#pragma once

namespace orvanta::app {

// Builds the application and runs its event loop; never returns normally.
int run(int argc, char** argv);

}  // namespace orvanta::app
