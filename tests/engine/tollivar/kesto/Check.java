package tollivar.kesto;

import java.util.Objects;

/** Assertions for the tests; a failed check throws with the given description. */
final class Check {
    private Check() {
    }

    static void that(boolean condition, String description) {
        if (!condition) {
            throw new AssertionError(description);
        }
    }

    static void equal(Object expected, Object actual, String description) {
        if (!Objects.equals(expected, actual)) {
            throw new AssertionError(description + ": expected <" + expected + "> but was <" + actual + ">");
        }
    }
}
