package tollivar.kesto;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.Arrays;
import java.util.Comparator;

/**
 * Runs the public no-argument {@code test*} methods of the named classes, each on a fresh
 * instance, and ends with the "N passed, N failed" line; the exit status is 1 on any failure.
 */
public final class TestRunner {
    private int passed;
    private int failed;

    public static void main(String[] classNames) throws ReflectiveOperationException {
        Log.quietLibraries();
        TestRunner runner = new TestRunner();
        for (String className : classNames) {
            runner.runClass(Class.forName(className));
        }
        System.out.println(runner.passed + " passed, " + runner.failed + " failed");
        System.exit(runner.failed == 0 ? 0 : 1);
    }

    private void runClass(Class<?> type) throws ReflectiveOperationException {
        Method[] tests = Arrays.stream(type.getDeclaredMethods())
                .filter(m -> m.getName().startsWith("test") && m.getParameterCount() == 0
                        && Modifier.isPublic(m.getModifiers()) && !Modifier.isStatic(m.getModifiers()))
                .sorted(Comparator.comparing(Method::getName))
                .toArray(Method[]::new);
        for (Method test : tests) {
            run(type, test);
        }
    }

    private void run(Class<?> type, Method test) throws ReflectiveOperationException {
        String name = type.getSimpleName() + "." + test.getName();
        long start = System.nanoTime();
        try {
            test.invoke(type.getDeclaredConstructor().newInstance());
            passed++;
            System.out.println("ok   " + name + " (" + (System.nanoTime() - start) / 1_000_000 + " ms)");
        } catch (InvocationTargetException e) {
            failed++;
            System.out.println("FAIL " + name + ": " + e.getCause());
            e.getCause().printStackTrace(System.out);
        }
    }
}
