package tollivar.kesto;

import java.io.IOException;
import java.util.List;

/** Whatever answers queries with ranked hits; the engine in production. */
interface HitSource {
    List<Hit> search(String query) throws IOException;
}
