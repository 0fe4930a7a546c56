#include "editor.h"

#include "app/app_routes.h"

namespace haulvane {

Editor::Editor(Environment env)
    : env_(std::move(env)),
      paths_(env_),
      settings_(paths_),
      pak_touch_log_(env_.clock),
      page_(env_.resource_root / "editor" / "templates" / "index.html") {
  pak_touch_log_.setup(app::PakTouchLog::file_under(env_.local_or_home()));
  app::register_app_routes(http_, *this);
}

}  // namespace haulvane
