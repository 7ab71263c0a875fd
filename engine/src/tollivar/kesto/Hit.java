package tollivar.kesto;

/** One search result before it is written as JSON. */
record Hit(String path, String name, String passage) {
    Hit withPassage(String shorter) {
        return new Hit(path, name, shorter);
    }
}
