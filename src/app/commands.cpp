/*
 * Fills the dispatcher by passing it to one registration function for each group of commands.
 */
#include "app/commands.h"

namespace orvanta::app {

void register_all_commands(Dispatcher& dispatcher) {
  register_shell_commands(dispatcher);
  register_logging_commands(dispatcher);
  register_documents_commands(dispatcher);
  register_service_commands(dispatcher);
}

}  // namespace orvanta::app
