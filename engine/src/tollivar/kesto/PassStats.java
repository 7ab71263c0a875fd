package tollivar.kesto;

/** The outcome of one pass over the search folder. */
record PassStats(int files, int indexed, int unreadable, int removed, long millis) {
    boolean changedIndex() {
        return indexed > 0 || removed > 0;
    }

    @Override
    public String toString() {
        return files + " files, " + indexed + " indexed (" + unreadable + " unreadable), "
                + removed + " removed, " + millis + " ms";
    }
}
