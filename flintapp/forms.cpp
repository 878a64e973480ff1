// The menu's three entries, each one questionnaire run by the form engine.
#include "flintapp/forms.h"

#include "flintapp/form_engine.h"

namespace flintapp {

void artist_application(Journal& journal) {
    form::run(form::artist_form(), journal);
}
void site_application(Journal& journal) {
    form::run(form::site_form(), journal);
}
void courier_application(Journal& journal) {
    form::run(form::courier_form(), journal);
}

void artist_application() {
    artist_application(no_journal());
}
void site_application() {
    site_application(no_journal());
}
void courier_application() {
    courier_application(no_journal());
}

}  // namespace flintapp
