/*
 * Runs a handler and hands whatever it throws to Application->ShowException, wrapping anything
 * that is not already an Exception in one made on the spot.
 */
#include "qt/Guard.h"

#include "Forms.h"
#include "SysUtils.h"

#include <exception>

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const Exception& e) {
        Application->ShowException(&e);
    } catch (const std::exception& e) {
        const Exception wrapped(e.what());
        Application->ShowException(&wrapped);
    } catch (...) {
        const Exception wrapped("");
        Application->ShowException(&wrapped);
    }
}
