// The menu's three entries, each one questionnaire run by the form engine.
#include "flintapp/forms.h"

#include "flintapp/form_engine.h"

namespace flintapp {

void artist_application() {
    form::run(form::artist_form());
}
void site_application() {
    form::run(form::site_form());
}
void courier_application() {
    form::run(form::courier_form());
}

}  // namespace flintapp
